/*
 * Checks the controller that shrinks the drawn world when frames take too long. Each update()
 * takes one frame's cost in milliseconds and returns the new scale: a costly frame lowers it at
 * once, while a rise needs a run of calm frames. The scale stays between a floor and 1, and the
 * last update's result can be read from scale().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/dynamic_resolution.h"

namespace pp {
namespace {

// Milliseconds per frame at 60 Hz, about 16.67; 70 % of it is about 11.67.
constexpr double k_period = 1e3 / 60.0;

struct FloorCase {
    const char* name;
    Vec2 drawable;
    float floor;
};

class DynamicResolutionFloor : public ::testing::TestWithParam<FloorCase> {};

// The floor is 720 divided by the height, kept between 0.5 and 1. So 960 rows give 0.75, 1920
// would give 0.375 and is raised to 0.5, and 640 would exceed 1. An empty size gives 1.
TEST_P(DynamicResolutionFloor, NeverFewerThan720RowsNorLessThanHalfTheScreen) {
    EXPECT_NEAR(DynamicResolution::floor_for(GetParam().drawable), GetParam().floor, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DynamicResolutionFloor,
                         ::testing::Values(FloorCase{"Small_540x960", {540, 960}, 0.75f},
                                           FloorCase{"Hd_720x1280", {720, 1280}, 0.5625f},
                                           FloorCase{"FullHd_1080x1920", {1080, 1920}, 0.5f},
                                           FloorCase{"Tall_1440x3200", {1440, 3200}, 0.5f},
                                           FloorCase{"Tiny_360x640", {360, 640}, 1.0f},
                                           FloorCase{"Empty_0x0", {0, 0}, 1.0f}),
                         [](const ::testing::TestParamInfo<FloorCase>& c) {
                             return std::string(c.param.name);
                         });

TEST(DynamicResolution, FramesThatFitKeepTheFullSize) {
    DynamicResolution r(0.5f, k_period);
    for (int i = 0; i < 300; ++i) {
        // 11 ms is under the 11.67 ms limit, so nothing shrinks.
        ASSERT_FLOAT_EQ(r.update(11.0), 1.0f) << "frame " << i;
    }
}

TEST(DynamicResolution, AFrameCloseToThePeriodShrinksTheWorldAtOnce) {
    DynamicResolution r(0.5f, k_period);
    const float s = r.update(16.0);
    EXPECT_LT(s, 1.0f);
    // Area goes with the square: 16 ms brought to 70 % of the period needs about 0.85.
    EXPECT_NEAR(s, 0.85f, 0.051f);
}

TEST(DynamicResolution, NeverBelowTheFloorHoweverSlow) {
    DynamicResolution r(0.5f, k_period);
    for (int i = 0; i < 50; ++i) {
        r.update(80.0);
    }
    EXPECT_FLOAT_EQ(r.scale(), 0.5f);
    // A higher floor lifts the scale straight away, without another update.
    r.set_floor(0.75f);
    EXPECT_FLOAT_EQ(r.scale(), 0.75f);
}

TEST(DynamicResolution, ClimbsBackOnlyAfterACalmHalfSecond) {
    DynamicResolution r(0.5f, k_period);
    r.update(40.0);
    const float low = r.scale();
    ASSERT_LT(low, 0.9f);
    // 29 calm frames change nothing; the 30th completes half a second and adds one step of 0.05.
    for (int i = 0; i < 29; ++i) {
        ASSERT_FLOAT_EQ(r.update(5.0), low) << "frame " << i;
    }
    EXPECT_NEAR(r.update(5.0), low + 0.05f, 1e-5f);
    // One frame in the middle band starts the count again.
    for (int i = 0; i < 20; ++i) {
        r.update(5.0);
    }
    // 12 ms is just over the limit. Without the restart, the 20 calm frames before it would count
    // and the loop below would see a climb.
    r.update(12.0);
    for (int i = 0; i < 29; ++i) {
        ASSERT_NEAR(r.update(5.0), low + 0.05f, 1e-5f) << "frame " << i;
    }
}

TEST(DynamicResolution, DoesNotClimbToASizeThatWouldNotFit) {
    DynamicResolution r(0.5f, k_period);
    r.update(40.0);
    const float low = r.scale();
    // 9.9 ms is calm, but one step larger would cost about 11.6 ms, over 70 % of the period.
    for (int i = 0; i < 120; ++i) {
        // Scales the cost with the drawn area, so a climb would make the following frames dearer,
        // as in a real game.
        r.update(9.9 * (low * low) / (r.scale() * r.scale()));
    }
    EXPECT_FLOAT_EQ(r.scale(), low);
}

TEST(DynamicResolution, AMissingMeasureChangesNothing) {
    DynamicResolution r(0.5f, k_period);
    r.update(40.0);
    const float s = r.scale();
    // Every comparison with NaN is false, so a missing measure has to be caught before it reaches
    // the arithmetic.
    EXPECT_FLOAT_EQ(r.update(std::nan("")), s);
    EXPECT_FLOAT_EQ(r.update(-1.0), s);
}

}  // namespace
}  // namespace pp
