#include <cmath>

#include "engine/ui/image.h"
#include "redlight_fixture.h"

namespace pp {
namespace {

using testing::RedLightTest;

class Doll : public RedLightTest {};

TEST_F(Doll, NothingMovesBeforeTheStartButton) {
    simulate(8.0);
    EXPECT_EQ(doll().i, 0);
    EXPECT_TRUE(starts("enem").empty());
    EXPECT_NEAR(doll().transform().euler_angles().y, 0.0f, 1e-4f);
}

TEST_F(Doll, TheFirstFrameOfTheLevelSingsAtPitchOneAndStepsTheCounters) {
    start_level();
    ASSERT_EQ(starts("enem").size(), 1u);
    EXPECT_FLOAT_EQ(starts("enem")[0].pitch, 1.0f);
    EXPECT_EQ(doll().i, 1);
    EXPECT_FLOAT_EQ(doll().a, 1.2f);
}

// Each green phase: pitch, length (from the song to the red light), and the turn speed of the
// red phase that follows it.
TEST_F(Doll, FollowsTheCycleTableAndStopsSpeedingUpAtTheFifthPhase) {
    start_level();
    struct Phase {
        float pitch;
        double green;
        float degrees_per_second;
    };
    const Phase table[] = {{1.0f, 5.0, 75.0f},        {1.2f, 4.7 / 1.2, 150.0f}, {1.4f, 4.7 / 1.4, 225.0f},
                           {1.6f, 4.7 / 1.6, 300.0f}, {1.8f, 4.7 / 1.8, 375.0f}, {2.0f, 2.35, 375.0f},
                           {2.0f, 2.35, 375.0f}};
    for (std::size_t k = 0; k < std::size(table); ++k) {
        const auto songs = starts("enem");
        ASSERT_EQ(songs.size(), k + 1) << "phase " << k + 1;
        EXPECT_NEAR(songs[k].pitch, table[k].pitch, 1e-5f) << "phase " << k + 1;
        // The first phase runs from the start tap, a frame before its song; the others from the song.
        const double green_start = k == 0 ? start_tap : songs[k].time;
        ASSERT_TRUE(run_until([&] { return doll().animcor; }, 10.0)) << "phase " << k + 1;
        // The red light comes in the first frame after the phase's time ran out.
        EXPECT_NEAR(engine.unscaled_time() - green_start, table[k].green, 1.5 * k_dt) << "phase " << k + 1;
        // The gauge is full at the end of the green phase.
        EXPECT_NEAR(ui().red->get_component<Image>()->fill_amount(), 1.0f, 1e-3f);
        // Turning: the yaw falls by i × 75 degrees per second of frame time.
        const float before = doll().transform().euler_angles().y;
        frames(1);
        const float after = doll().transform().euler_angles().y;
        float step = before - after;
        if (step < 0.0f)
            step += 360.0f;
        EXPECT_NEAR(step, table[k].degrees_per_second * static_cast<float>(k_dt), 0.01f) << "phase " << k + 1;
        ASSERT_TRUE(run_until([&] { return !doll().animcor; }, 10.0)) << "phase " << k + 1;
        // A new green phase resets the gauge and shows the green light.
        EXPECT_FLOAT_EQ(ui().red->get_component<Image>()->fill_amount(), 0.0f);
        EXPECT_TRUE(shown(ui().green));
        EXPECT_FALSE(shown(ui().redlightobj));
        EXPECT_GE(doll().transform().euler_angles().y, 349.0f);
        frames(1);
    }
    EXPECT_EQ(doll().i, 5);
    EXPECT_FLOAT_EQ(doll().a, 2.0f);
}

TEST_F(Doll, TheRedPhaseLastsUntilTheTurnBackAndAnnouncesThenSearches) {
    start_level();
    ASSERT_TRUE(run_until([&] { return doll().animcor; }, 10.0));
    const double red_start = engine.unscaled_time();
    EXPECT_TRUE(shown(ui().redlightobj));
    ASSERT_EQ(starts("red").size(), 1u);
    // The first turn starts from yaw 0 and stops at the first frame at 181 or less.
    simulate(3.0);
    const float turned = doll().transform().euler_angles().y;
    EXPECT_LE(turned, 181.0f);
    EXPECT_GT(turned, 181.0f - 75.0f * static_cast<float>(k_dt) - 0.01f);
    simulate(0.1);
    EXPECT_FLOAT_EQ(doll().transform().euler_angles().y, turned);
    ASSERT_EQ(starts("search").size(), 1u);
    EXPECT_NEAR(starts("search")[0].time - red_start, 1.5, 1.5 * k_dt);
    // The turn back starts 4.5 s after the red light.
    ASSERT_TRUE(run_until([&] { return doll().startturn; }, 5.0));
    EXPECT_NEAR(engine.unscaled_time() - red_start, 4.5, 1.5 * k_dt);
    EXPECT_TRUE(doll().animcor);
}

TEST_F(Doll, StopsWhereItIsOnceTheRunIsOver) {
    start_level();
    ASSERT_TRUE(run_until([&] { return doll().animcor; }, 10.0));
    simulate(1.0);
    runner().GmRun = false;
    const float yaw = doll().transform().euler_angles().y;
    simulate(6.0);
    EXPECT_FLOAT_EQ(doll().transform().euler_angles().y, yaw);
    // The running red routine still finishes its steps.
    EXPECT_EQ(starts("search").size(), 1u);
    EXPECT_TRUE(doll().startturn);
}

}  // namespace
}  // namespace pp
