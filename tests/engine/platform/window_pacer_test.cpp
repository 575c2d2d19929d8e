#include <gtest/gtest.h>

#include "engine/platform/window_pacer.h"

namespace pp {
namespace {

constexpr double k_period = 1.0 / 60.0;
constexpr double k_swap = 0.001;  // a swap that only hands the picture over

TEST(FramePacer, TheFirstFrameIsShownAsSoonAsItIsReady) {
    FramePacer p(k_period);
    EXPECT_DOUBLE_EQ(p.due(0.004), 0.004);
}

TEST(FramePacer, FramesOfUnevenCostAreShownOnePeriodApart) {
    FramePacer p(k_period);
    double call = p.due(0.005);
    p.presented(call, call + k_swap);
    // Frames that took 3, 12 and 9 ms to make all wait for their turn.
    for (double work : {0.003, 0.012, 0.009}) {
        const double ready = call + k_swap + work;
        const double next = p.due(ready);
        EXPECT_NEAR(next - call, k_period, 1e-12) << "a frame of " << work * 1e3 << " ms";
        call = next;
        p.presented(call, call + k_swap);
    }
}

TEST(FramePacer, ALateFrameIsShownAtOnceAndTheNextGetsAWholePeriod) {
    FramePacer p(k_period);
    p.presented(0.0, k_swap);
    const double late_ready = 0.021;  // 4 ms after its turn
    const double late = p.due(late_ready);
    EXPECT_DOUBLE_EQ(late, late_ready);
    p.presented(late, late + k_swap);
    // The next frame, ready quickly, is not pulled forward to the old schedule (0.0333 s) and
    // shown after a short gap: it waits a whole period after the late one.
    EXPECT_NEAR(p.due(late + 0.006), late + k_period, 1e-12);
}

TEST(FramePacer, ASwapHeldByTheDisplayAimsTheNextJustBeforeTheDisplaysRefresh) {
    FramePacer p(k_period);
    p.presented(0.0, k_swap);
    // This display held the swap until its refresh, 14 ms after the call.
    const double call = p.due(0.010);
    p.presented(call, call + 0.014);
    const double next = p.due(call + 0.016);
    EXPECT_GT(next, call + 0.014 + k_period - 0.005);
    EXPECT_LT(next, call + 0.014 + k_period);  // before the refresh, so it is not missed
}

TEST(FramePacer, AFasterTargetRateShortensThePeriod) {
    FramePacer p(k_period);
    p.presented(0.0, k_swap);
    p.set_period(1.0 / 30.0);
    EXPECT_NEAR(p.due(0.002), 1.0 / 30.0, 1e-12);
}

}  // namespace
}  // namespace pp
