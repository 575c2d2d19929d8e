/*
 * Checks that haptic pulses are kept in a history with their kind, time and whether they were
 * felt, both with and without a device. Device and history belong to Haptics itself and outlive a
 * single test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/haptics.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

class FakeRumble : public HapticDevice {
  public:
    explicit FakeRumble(std::vector<HapticKind>& played, bool works) : m_played(played), m_works(works) {}
    bool pulse(HapticKind kind) override {
        m_played.push_back(kind);
        return m_works;
    }
    const char* name() const override { return "fake"; }

  private:
    // Refers to the test's own list, so two fakes set one after the other write to the same list,
    // in order.
    std::vector<HapticKind>& m_played;
    bool m_works;
};

class HapticsTest : public testing::EngineTest {
  protected:
    void SetUp() override { Haptics::clear_history(); }
    void TearDown() override {
        // Otherwise the fake would stay in place for the next test, still referring to a list that
        // is gone.
        Haptics::set_device(nullptr);
        Haptics::clear_history();
    }
};

TEST_F(HapticsTest, PulsesAreRecordedAndTracedWithoutADevice) {
    simulate(0.5);
    Haptics::success();
    simulate(0.25);
    Haptics::failure();
    const auto& h = Haptics::history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].kind, HapticKind::Success);
    EXPECT_NEAR(h[0].time, 0.5, 1e-6);
    EXPECT_FALSE(h[0].felt);
    EXPECT_EQ(h[1].kind, HapticKind::Failure);
    // Time runs on between pulses: 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(h[1].time, 0.75, 1e-6);
    EXPECT_EQ(engine.log().count("haptic success"), 1u);
    EXPECT_EQ(engine.log().count("haptic failure"), 1u);
}

TEST_F(HapticsTest, ADeviceGetsEveryPulseAndAFailedOneIsRecordedAsNotFelt) {
    std::vector<HapticKind> played;
    Haptics::set_device(std::make_unique<FakeRumble>(played, true));
    Haptics::failure();
    Haptics::set_device(std::make_unique<FakeRumble>(played, false));
    Haptics::success();
    EXPECT_EQ(played, (std::vector<HapticKind>{HapticKind::Failure, HapticKind::Success}));
    ASSERT_EQ(Haptics::history().size(), 2u);
    EXPECT_TRUE(Haptics::history()[0].felt);
    EXPECT_FALSE(Haptics::history()[1].felt);
}

}  // namespace
}  // namespace pp
