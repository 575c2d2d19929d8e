#include <cmath>

#include "engine/physics/collider.h"
#include "marbles_fixture.h"

namespace pp {
namespace {

using testing::MarblesTest;

class Turns : public MarblesTest {
  protected:
    int icons_shown() {
        int n = 0;
        for (const auto& icon : spawner().mrbimg) {
            n += shown(icon);
        }
        return n;
    }
};

TEST_F(Turns, TheFirstMarbleWaitsKinematicAtTheThrowSpotAndTakesItsIcon) {
    ASSERT_EQ(marbles().size(), 1u);
    EXPECT_EQ(spawner().i, 1);
    EXPECT_TRUE(spawner().insmarble);
    GameObject* m = waiting();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, &last_marble().game_object());
    EXPECT_TRUE(body(last_marble()).is_kinematic());
    EXPECT_EQ(m->transform().position(), spawner().transform().position());
    ASSERT_EQ(spawner().mrbimg.size(), 5u);
    EXPECT_FALSE(shown(spawner().mrbimg[0]));
    EXPECT_EQ(icons_shown(), 4);
    simulate(3.0);
    EXPECT_EQ(marbles().size(), 1u);  // no second one until the first is thrown and at rest
}

// Landing marks the marble, the brake comes 2 s later, and once it no longer rolls forward the
// turn comes back: untagged, a new marble waits, the bar runs again.
TEST_F(Turns, AMissLandsBrakesTwoSecondsLaterAndHandsTheTurnBack) {
    start_level();
    lvl5marblectr& first = last_marble();
    throw_at(k_right);
    ASSERT_TRUE(run_until([&] { return first.stop; }, 2.0));
    EXPECT_TRUE(first.timerone);
    const double landed = engine.unscaled_time();
    EXPECT_GT(body(first).velocity().z, 1.0f);  // still rolling
    ASSERT_TRUE(run_until([&] { return count_log("entre 000000000000000") == 1; }, 3.0));
    EXPECT_NEAR(engine.unscaled_time() - landed, 2.0, 2 * k_dt);
    EXPECT_EQ(body(first).velocity(), Vec3{0.0f});
    EXPECT_FLOAT_EQ(body(first).drag(), 50.0f);
    EXPECT_FALSE(spawner().lose);
    frames(2);
    EXPECT_TRUE(first.onetime);
    EXPECT_EQ(first.game_object().tag(), "Untagged");
    EXPECT_EQ(spawner().i, 2);
    EXPECT_FALSE(bar().stop);
    EXPECT_EQ(icons_shown(), 3);
    ASSERT_NE(waiting(), nullptr);
    EXPECT_NE(waiting(), &first.game_object());
    // The marble at rest stays where it stopped.
    const Vec3 rest = body(first).position();
    simulate(2.0);
    EXPECT_NEAR(glm::length(body(first).position() - rest), 0.0f, 1e-3f);
    EXPECT_EQ(marbles().size(), 2u);
}

TEST_F(Turns, FourMissesNeverLoseTheFifthLosesOnceItHasStoppedAndNoSixthMarbleComes) {
    start_level();
    for (int k = 0; k < 4; ++k) {
        throw_and_wait(k % 2 ? k_left : k_right);
        EXPECT_FALSE(spawner().lose) << "throw " << k + 1;
    }
    ASSERT_EQ(spawner().i, 5);
    EXPECT_EQ(icons_shown(), 0);
    lvl5marblectr& fifth = last_marble();
    throw_at(k_left);
    ASSERT_TRUE(run_until([&] { return fifth.timerone; }, 2.0));
    EXPECT_FALSE(spawner().lose) << "touching the sand is not stopping outside the hole";
    // Lost when the brake holds it, two seconds after it landed.
    const double landed = engine.unscaled_time();
    ASSERT_TRUE(run_until([&] { return spawner().lose; }, 3.0));
    EXPECT_NEAR(engine.unscaled_time() - landed, 2.0, 3 * k_dt);
    EXPECT_FALSE(fifth.finish);
    frames(1);
    EXPECT_TRUE(spawner().onetime);
    EXPECT_FALSE(ui().startcount);
    const double lost = engine.unscaled_time();
    ASSERT_TRUE(run_until([&] { return plays("lose") > 0; }, 6.0));
    EXPECT_NEAR(engine.unscaled_time() - lost, 5.0, 3 * k_dt);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
    simulate(8.0);
    EXPECT_EQ(plays("lose"), 1);  // the lose sequence runs once
    EXPECT_EQ(marbles().size(), 5u);
    EXPECT_EQ(spawner().i, 5);
    EXPECT_EQ(plays("win"), 0);
    // The fifth is not handed on: the bar stays frozen.
    EXPECT_TRUE(bar().stop);
}

TEST_F(Turns, TheCountdownLosesTheLevelIfNoMarbleGetsIn) {
    start_level();
    simulate(1.0);
    EXPECT_FALSE(spawner().lose);
    ui().t = 0.01f;
    frames(2);  // the countdown passes 0, then the spawner sees it
    EXPECT_TRUE(spawner().lose);
    frames(1);  // the lose sequence starts on the frame after
    EXPECT_TRUE(spawner().onetime);
    EXPECT_FALSE(ui().startcount);
    ASSERT_TRUE(run_until([&] { return shown(ui().losepanel); }, 6.0));
    EXPECT_EQ(plays("lose"), 1);
}

TEST_F(Turns, AStraightThrowReachesTheGoalAndWins) {
    start_level();
    lvl5marblectr& m = last_marble();
    throw_at(k_straight);
    ASSERT_TRUE(run_until([&] { return m.finish; }, 4.0));
    EXPECT_TRUE(spawner().win);
    EXPECT_TRUE(cam().followmbl);
    EXPECT_EQ(plays("win"), 1);
    EXPECT_TRUE(shown(ui().wineffet));
    EXPECT_FALSE(ui().startcount);
    const double won = engine.unscaled_time();
    ASSERT_TRUE(run_until([&] { return shown(ui().winpanel); }, 6.0));
    EXPECT_NEAR(engine.unscaled_time() - won, 5.0, 3 * k_dt);
    // The marble settles in the hole; no further marble is handed out.
    simulate(3.0);
    EXPECT_TRUE(m.onetime);
    EXPECT_EQ(marbles().size(), 1u);
    EXPECT_EQ(waiting(), nullptr);
    const Vec3 at = body(m).position();
    EXPECT_LT(std::hypot(at.x, at.z - MarblesLayout::k_goal_z), MarblesLayout::k_goal_radius);
    EXPECT_FALSE(spawner().lose);
    // Time running out after a win loses nothing.
    ui().t = 0.0f;
    frames(2);
    EXPECT_FALSE(spawner().lose);
}

// A level ends once: a marble rolling out of the hole and back in wins nothing more.
TEST_F(Turns, AMarbleThatComesBackThroughTheGoalWinsOnlyOnce) {
    start_level();
    lvl5marblectr& m = last_marble();
    throw_at(k_straight);
    ASSERT_TRUE(run_until([&] { return m.finish; }, 4.0));
    simulate(3.0);
    ASSERT_EQ(plays("win"), 1);
    // Rolled out of the hole and back in.
    Rigidbody& rb = body(m);
    rb.game_object().transform().set_position(Vec3{0.0f, 0.2f, MarblesLayout::k_goal_z + 1.5f});
    rb.set_velocity(Vec3{0.0f});
    simulate(0.2);
    rb.game_object().transform().set_position(Vec3{0.0f, 0.2f, MarblesLayout::k_goal_z});
    simulate(0.2);
    EXPECT_EQ(plays("win"), 1);
}

// Every straight throw touches the sand before the hole: a good fifth throw wins, and only the
// win panel shows.
TEST_F(Turns, AGoodFifthThrowWinsAndOnlyTheWinPanelShows) {
    start_level();
    for (int k = 0; k < 4; ++k) {
        throw_and_wait(k % 2 ? k_left : k_right);
    }
    lvl5marblectr& fifth = last_marble();
    throw_at(k_straight);
    ASSERT_TRUE(run_until([&] { return fifth.timerone; }, 2.0));
    EXPECT_FALSE(fifth.finish) << "it lands short of the hole first";
    ASSERT_TRUE(run_until([&] { return spawner().win; }, 4.0));
    EXPECT_TRUE(fifth.finish);
    simulate(7.0);
    EXPECT_FALSE(spawner().lose);
    EXPECT_EQ(plays("win"), 1);
    EXPECT_EQ(plays("lose"), 0);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
}

// A marble that reaches the hole after the countdown ran out wins nothing: the level was lost.
TEST_F(Turns, AGoalAfterTheTimeOutLosesAndOnlyTheLosePanelShows) {
    start_level();
    lvl5marblectr& m = last_marble();
    throw_at(k_straight);
    ui().t = 0.0f;
    frames(2);
    ASSERT_TRUE(spawner().lose);
    ASSERT_TRUE(run_until([&] { return m.stop; }, 3.0));
    simulate(7.0);
    EXPECT_FALSE(spawner().win);
    EXPECT_EQ(plays("win"), 0);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
}

// A last marble that leaves the pit is lost like one that stopped outside the hole.
TEST_F(Turns, ALastMarbleThatLeavesThePitLoses) {
    start_level();
    for (int k = 0; k < 4; ++k) {
        throw_and_wait(k % 2 ? k_left : k_right);
    }
    lvl5marblectr& fifth = last_marble();
    Rigidbody& rb = body(fifth);
    rb.set_kinematic(false);
    rb.game_object().transform().set_position(Vec3{0.0f, -5.0f, 3.0f});
    frames(2);
    EXPECT_TRUE(spawner().lose);
    EXPECT_FALSE(spawner().win);
}

}  // namespace
}  // namespace pp
