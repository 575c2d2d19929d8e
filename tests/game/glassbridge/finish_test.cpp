/*
 * Plays the glass bridge level to its ends: the jump to the finish after seven steps, the
 * countdown reaching zero, and a fall through a wrong panel. The tests check that once one end is
 * reached the others are shut out, down to sounds and panels that come seconds later. The level
 * must be started before any step is crossed; the count can be set before the start or shortened
 * while it runs.
 */
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "glassbridge_fixture.h"

namespace pp {
namespace {

using testing::GlassBridgeTest;

class Finish : public GlassBridgeTest {
  protected:
    // The bridge has fourteen panels, two to a step. Afterwards the player stands at the seventh
    // step with the finish offered but not yet taken.
    void cross_bridge() {
        start_level();
        for (int k = 0; k < 7; ++k) {
            cross_step();
        }
    }
    // The landing point is the first child of the finish marker. It can still be read after the
    // marker is hidden.
    Vec3 end_point() { return ctr().finish_pos->transform().child(0)->transform().position(); }
};

TEST_F(Finish, AfterTheSeventhLandingOnlyTheFinishAnswersTaps) {
    cross_bridge();
    EXPECT_TRUE(ctr().active_finish);
    EXPECT_EQ(ctr().actual_step, 7);
    EXPECT_TRUE(shown(ctr().finish_pos));
    for (int i = 0; i < 14; ++i) {
        EXPECT_FALSE(glass(i).is_active) << "panel " << i;
        EXPECT_EQ(look(i), 0) << "panel " << i;
    }
    // Panels 12 and 13 are the last pair. The position is compared exactly, so even the beginning
    // of a jump would fail the test.
    const Vec3 at = player().transform().position();
    tap_glass(12);
    tap_glass(13);
    simulate(0.8);
    EXPECT_EQ(player().transform().position(), at);
    EXPECT_EQ(ctr().actual_step, 7);
    // Skipping on stays at the finish.
    key("k");
    EXPECT_EQ(ctr().actual_step, 7);
}

TEST_F(Finish, TheJumpToTheFinishWinsAndTheWholeBridgeShattersOnceTheCameraArrives) {
    cross_bridge();
    tap_world(ctr().finish_pos->transform().position());
    EXPECT_FALSE(shown(ctr().finish_pos)) << "hidden as the player jumps";
    ASSERT_TRUE(run_until([&] { return !ctr().game_run; }, 2.0));
    // The run ends as the player lands, and the delays below count from here: about 1.1 s to the
    // shattering and 4 s to the win panel.
    const double won = engine.unscaled_time();
    EXPECT_LT(glm::distance(player().transform().position(), end_point()), 1e-3f);
    EXPECT_TRUE(logged("wiin"));
    EXPECT_EQ(plays("win"), 1);
    EXPECT_FALSE(countdown().active);
    EXPECT_FALSE(follow().is_active);
    EXPECT_TRUE(ctr().confetti->is_playing());
    EXPECT_EQ(ctr().anim->current_state(), "happy");
    EXPECT_EQ(count_shattered(), 0) << "the bridge holds until the camera has turned";
    simulate(0.6);
    EXPECT_NEAR(player().transform().euler_angles().y, 180.0f, 0.5f);
    ASSERT_TRUE(run_until([&] { return count_shattered() == 14; }, 1.0));
    EXPECT_NEAR(engine.unscaled_time() - won, 1.1, 0.05);
    const Transform& finish_pose = ctr().cam_pos_finish->transform();
    // Read just as the last panel has shattered: the camera must already be at its finish pose,
    // which shows that the bridge waited for it.
    EXPECT_LT(glm::distance(camera_object().transform().position(), finish_pose.position()), 1e-3f);
    for (int i = 0; i < 14; ++i) {
        EXPECT_FALSE(glass(i).get_component<Collider>()->enabled()) << "panel " << i;
    }
    ASSERT_TRUE(run_until([&] { return shown(ctr().win_panel); }, 4.0));
    EXPECT_NEAR(engine.unscaled_time() - won, 4.0, 0.05);
    EXPECT_FALSE(shown(ctr().InGame_Panel));
    EXPECT_FALSE(shown(ctr().lose_panel));
    EXPECT_EQ(plays("lose"), 0);
    // The player stays on the finish platform.
    EXPECT_TRUE(ctr().body()->is_kinematic());
    // The bridge is gone and its colliders are off, yet the player has not dropped from height 0.
    EXPECT_NEAR(player().transform().position().y, 0.0f, 1e-3f);
}

class TimeOut : public GlassBridgeTest {
  protected:
    // A short countdown, started with the level.
    void start_with(float counts) {
        // Set before the level starts, so that the count begins from this value and not from the
        // scene's own.
        countdown().total_time = counts;
        start_level();
    }
};

TEST_F(TimeOut, CountsAreASecondApartAndTheStartingValueWaitsForTheButton) {
    ASSERT_TRUE(run_until([&] { return ctr().show_start; }, 12.0));
    // Waiting two seconds at the start button must not use up any of the count.
    simulate(2.0);
    EXPECT_EQ(ui().timershow->text, "30");
    EXPECT_EQ(countdown().total_time, 30.0f);
    press("btn_start");
    std::vector<double> at;
    float last = countdown().total_time;
    while (at.size() < 4) {
        frames(1);
        if (countdown().total_time != last) {
            last = countdown().total_time;
            at.push_back(engine.unscaled_time());
            EXPECT_EQ(ui().timershow->text, std::to_string(static_cast<int>(last)));
        }
    }
    // Four changes give three gaps. The time from the button to the first change is not measured.
    for (std::size_t k = 1; k < at.size(); ++k) {
        const double gap = at[k] - at[k - 1];
        EXPECT_GT(gap, 1.0 - 0.5 * k_dt) << "count " << k;
        EXPECT_LT(gap, 1.0 + 0.5 * k_dt) << "count " << k;
    }
}

TEST_F(TimeOut, ShattersEveryPanelDropsThePlayerAndSoundsTheLossWithItsPanel) {
    start_with(3.0f);
    // Puts the player on a panel first, so that the shattering bridge has someone to drop.
    cross_step();
    ASSERT_TRUE(run_until([&] { return !countdown().active; }, 4.0));
    const double out = engine.unscaled_time();
    EXPECT_EQ(ui().timershow->text, "0");
    EXPECT_TRUE(logged("lose timer"));
    frames(1);
    // The panels break in the frame after the count ends. In that same frame the body stops being
    // kinematic, which lets the player fall.
    EXPECT_EQ(count_shattered(), 14);
    EXPECT_FALSE(ctr().body()->is_kinematic());
    EXPECT_EQ(ctr().anim->current_state(), "fall");
    EXPECT_FALSE(ctr().game_run) << "a time-out ends the run";
    simulate(2.0);
    EXPECT_LT(player().transform().position().y, -5.0f);
    ASSERT_TRUE(run_until([&] { return shown(ctr().lose_panel); }, 2.0));
    EXPECT_NEAR(engine.unscaled_time() - out, 3.5, 0.05);
    EXPECT_FALSE(shown(ctr().InGame_Panel));
    // No glass broke under the player: only the loss sounds, once, as its panel shows.
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_EQ(plays("hit2"), 0);
    EXPECT_EQ(plays("win"), 0);
}

TEST_F(TimeOut, AStartingCountOfZeroEndsInTheFirstFrameAfterTheStart) {
    // The start alone does not end the level. The next frame finds the zero and stops there, so
    // the text shows 0 and not a negative count.
    start_with(0.0f);
    EXPECT_TRUE(countdown().active);
    frames(1);
    EXPECT_FALSE(countdown().active);
    EXPECT_EQ(ui().timershow->text, "0");
    EXPECT_TRUE(logged("lose timer"));
}

TEST_F(TimeOut, AJumpInTheAirWhenTimeRunsOutDoesNotLand) {
    start_with(1.0f);
    // Tap so that the count runs out with the player over the gap.
    ASSERT_TRUE(run_until([&] { return countdown().timer > 0.6f; }, 2.0));
    tap_glass(safe_of(0));
    ASSERT_TRUE(run_until([&] { return !countdown().active; }, 1.0));
    simulate(1.5);
    EXPECT_EQ(ctr().actual_step, 1) << "the jump never lands";
    EXPECT_LT(player().transform().position().y, -3.0f);
}

TEST_F(TimeOut, WhileTheFinishIsOfferedTheFinishNoLongerTakesThePlayerAcross) {
    start_with(30.0f);
    for (int k = 0; k < 7; ++k) {
        cross_step();
    }
    ASSERT_TRUE(ctr().active_finish);
    // Remembered now because the time-out hides the marker, and the tap below must still go to the
    // same place.
    const Vec3 finish = ctr().finish_pos->transform().position();
    // Cuts the running count short, so that the time-out comes while the finish is still on offer.
    countdown().total_time = 1.0f;
    ASSERT_TRUE(run_until([&] { return !countdown().active; }, 2.0));
    frames(2);
    EXPECT_FALSE(shown(ctr().finish_pos));
    tap_world(finish);
    // Covers the 3.5 s before the lose panel, and would also leave time for the jump and win panel
    // if the tap were still answered.
    simulate(5.0);
    EXPECT_FALSE(logged("wiin"));
    EXPECT_EQ(plays("win"), 0);
    EXPECT_TRUE(shown(ctr().lose_panel));
    EXPECT_FALSE(shown(ctr().win_panel));
}

TEST_F(TimeOut, AFallStopsTheCountForGood) {
    start_with(5.0f);
    tap_glass(wrong_of(0));
    ASSERT_TRUE(run_until([&] { return !ctr().game_run; }, 2.0));
    const float left = countdown().total_time;
    // Longer than the five counts the level started with, so a countdown still running would have
    // reached zero and logged the loss.
    simulate(8.0);
    EXPECT_EQ(countdown().total_time, left);
    EXPECT_FALSE(logged("lose timer"));
}

}  // namespace
}  // namespace pp
