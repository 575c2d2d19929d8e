/*
 * Checks how the glass bridge camera follows the player across and down a fall, and what the debug
 * keys k, z and g do to a running level. Input goes through the fixture's taps and key presses,
 * and the results are read from the controller, panels and camera. The keys work only after the
 * start button and while debug keys are switched on, so the last two tests each take away one of
 * these conditions.
 */
#include "glassbridge_fixture.h"

namespace pp {
namespace {

using testing::GlassBridgeTest;

using FollowCamera = GlassBridgeTest;

TEST_F(FollowCamera, StaysOnTheCentreLineAndKeepsItsOffsetAlongTheBridge) {
    start_level();
    const Vec3 offset = follow().ofsset;
    EXPECT_NEAR(offset.y, 5.2f, 1e-3f);
    for (int k = 0; k < 4; ++k) {
        const int safe = safe_of(k);
        tap_glass(safe);
        // The jump is stepped by hand instead of with cross_step, so that the camera's x is
        // checked in every frame, also while the player moves sideways.
        for (int f = 0; f < 40; ++f) {
            frames(1);
            ASSERT_FLOAT_EQ(camera_object().transform().position().x, 0.0f)
                << "step " << k << ", frame " << f;
        }
        // The step count starts at 1 and each landing adds one, so after the first jump (k = 0) it
        // is 2.
        ASSERT_EQ(ctr().actual_step, k + 2);
        const Vec3 p = player().transform().position();
        EXPECT_NEAR(std::abs(p.x), 1.0f, 1e-3f) << "the player stands on a side panel";
        // It keeps easing toward the player and settles once the player stands.
        simulate(1.5);
        const Vec3 c = camera_object().transform().position();
        EXPECT_NEAR(c.y, p.y + offset.y, 0.03f) << "step " << k;
        EXPECT_NEAR(c.z, p.z + offset.z, 0.03f) << "step " << k;
    }
}

TEST_F(FollowCamera, GoesOnFollowingTheFallingPlayer) {
    start_level();
    tap_glass(wrong_of(0));
    ASSERT_TRUE(run_until([&] { return !ctr().game_run; }, 2.0));
    simulate(2.0);
    const float gap = camera_object().transform().position().y - player().transform().position().y;
    EXPECT_GT(gap, 0.0f);
    // It trails a player falling ever faster, but keeps up.
    EXPECT_LT(gap, follow().ofsset.y + 8.0f);
    EXPECT_LT(camera_object().transform().position().y, -5.0f);
}

using DebugKeys = GlassBridgeTest;

TEST_F(DebugKeys, KSkipsAStepAndZWinsAtOnce) {
    start_level();
    key("k");
    // Skipping moves the offer from panels 0 and 1 to panels 2 and 3 without a jump.
    EXPECT_EQ(ctr().actual_step, 2);
    EXPECT_TRUE(glass(2).is_active);
    EXPECT_FALSE(glass(0).is_active);
    key("z");
    EXPECT_FALSE(ctr().game_run);
    EXPECT_TRUE(logged("wiin"));
}

TEST_F(DebugKeys, GDrawsAgainAndCountsTheStepsFromZero) {
    start_level();
    cross_step();
    cross_step();
    const Vec3 at = player().transform().position();
    key("g");
    // The count stays at 0 while the new draw is shown and becomes 1 when the first pair is
    // offered again.
    EXPECT_EQ(ctr().actual_step, 0);
    ASSERT_TRUE(run_until([&] { return ctr().actual_step == 1; }, 8.0));
    EXPECT_TRUE(glass(0).is_active);
    EXPECT_EQ(player().transform().position(), at) << "the player stays where it is";
    EXPECT_FALSE(shown(ctr().Level_4_start_panel)) << "the start panel shows only once";
}

TEST_F(DebugKeys, AreIgnoredWhenTheDesktopKeysAreOff) {
    engine.set_debug_keys(false);
    start_level();
    key("k");
    key("z");
    EXPECT_EQ(ctr().actual_step, 1);
    EXPECT_TRUE(ctr().game_run);
}

TEST_F(DebugKeys, AreIgnoredBeforeTheStartButton) {
    // Stops when the start button is offered but does not press it; start_level would go one step
    // too far.
    ASSERT_TRUE(run_until([&] { return ctr().show_start; }, 12.0));
    key("k");
    key("z");
    EXPECT_EQ(ctr().actual_step, 1);
    EXPECT_TRUE(ctr().game_run);
}

}  // namespace
}  // namespace pp
