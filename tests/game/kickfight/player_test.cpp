#include <cmath>

#include "engine/render/particle_system.h"
#include "kickfight_fixture.h"

namespace pp {
namespace {

using testing::KickFightTest;

class Player : public KickFightTest {
  protected:
    // The player walks up (+z) into fighter1 placed just ahead, until it is touched.
    GameObject& touch_fighter1() {
        GameObject& f = fighter("fighter1").game_object();
        // 1.3 ahead is near enough to reach quickly by stick, yet the touch still has to come from
        // walking, since that is what sets opponent().
        place(f, player().transform().position() + Vec3{0.0f, 0.0f, 1.3f});
        stick(0.0f, 1.0f);
        EXPECT_TRUE(run_until([&] { return player().opponent() == &f; }, 2.0));
        stick(0.0f, 0.0f);
        // The stick is centred and two frames pass, so the player is at rest before a test presses
        // the kicking button.
        frames(2);
        return f;
    }
};

// A fight with one computer fighter, who goes for the player at once.
class OneOnOne : public KickFightTest {
  protected:
    OneOnOne() : KickFightTest(1) {}
};

TEST_F(Player, TheStartButtonStartsTheFightAndTheStickRunsWithinTheArena) {
    EXPECT_FALSE(player().GmRun);
    stick(1.0f, 0.0f);
    simulate(0.5);
    EXPECT_NEAR(player().transform().position().x, 0.0f, 1e-4f);  // nothing moves before the start
    freeze_fighters();
    start_level();
    const float x0 = player().transform().position().x;
    simulate(1.0);
    // The run lasted exactly one second, so the distance covered is also the speed in units per
    // second.
    const float speed = player().transform().position().x - x0;
    EXPECT_GT(speed, 3.6f);
    EXPECT_LT(speed, 4.6f);
    EXPECT_EQ(state(player()), "run");
    EXPECT_GT(player().transform().forward().x, 0.99f);
    simulate(4.0);  // into the east wall
    EXPECT_LE(player().transform().position().x, player().maxX + 0.1f);
    EXPECT_GT(player().transform().position().x, player().maxX - 0.3f);
    stick(0.0f, 0.0f);
    frames(2);
    EXPECT_EQ(state(player()), "idle1");
    const Vec3 still = player().transform().position();
    simulate(1.0);
    EXPECT_LT(glm::distance(still, player().transform().position()), 0.01f);
}

// Running laps is no way to win: six seconds at full tilt leave the player winded and slower
// than any fighter, until it stands (or kicks) for its breath.
TEST_F(Player, RunningTiresThePlayerAndStandingGivesTheBreathBack) {
    freeze_fighters();
    start_level();
    auto speed_over = [&](double seconds) {
        const Vec3 from = player().transform().position();
        simulate(seconds);
        return glm::distance(from, player().transform().position()) / static_cast<float>(seconds);
    };
    player().transform().set_position(Vec3{0.0f, 0.0f, -11.0f});
    stick(0.0f, 1.0f);
    frames(1);
    EXPECT_GT(speed_over(1.0), 3.9f);
    EXPECT_FALSE(player().winded());
    EXPECT_NEAR(player().breath(), 1.0f - 1.0f / 6.0f, 0.01f);
    simulate(5.1);
    ASSERT_TRUE(player().winded());
    player().transform().set_position(Vec3{0.0f, 0.0f, -11.0f});
    frames(1);
    const float tired = speed_over(1.0);
    EXPECT_LT(tired, 2.0f);  // the fighters run 2.8 to 3.2
    EXPECT_GT(tired, 1.5f);
    // Still winded while moving; standing brings the breath back, kicking counts as standing.
    EXPECT_TRUE(player().winded());
    stick(0.0f, 0.0f);
    press("kicking");
    simulate(1.0);
    EXPECT_TRUE(player().winded());
    simulate(1.0);
    EXPECT_FALSE(player().winded());
    player().transform().set_position(Vec3{0.0f, 0.0f, -11.0f});
    stick(0.0f, 1.0f);
    frames(1);
    EXPECT_GT(speed_over(0.5), 3.9f);
}

TEST_F(OneOnOne, TenKicksEmptyAFightersBarAndItIsGoneASecondLater) {
    start_level();
    lvl2playerAi& enemy = fighter("fighter1");
    ASSERT_TRUE(run_until([&] { return player().opponent() == &enemy.game_object(); }, 5.0));
    // Having an opponent is not enough to land a hit: kick turns true only while that opponent is
    // within reach.
    ASSERT_TRUE(run_until([&] { return player().kick; }, 1.0));
    press("kicking");
    EXPECT_TRUE(player().stay);
    EXPECT_NEAR(health(enemy), 0.9f, 1e-4f);
    EXPECT_EQ(state(player()).substr(0, 4), "kick");
    // The first kick landed on the press itself, so each further 0.6 s adds one more: after k = 2
    // the bar is at 0.8, after k = 9 at 0.1.
    for (int k = 2; k <= 9; ++k) {
        simulate(0.6);
        EXPECT_NEAR(health(enemy), 1.0f - 0.1f * static_cast<float>(k), 1e-4f) << "kick " << k;
    }
    simulate(0.6);
    EXPECT_EQ(health(enemy), 0.0f);
    frames(1);
    EXPECT_TRUE(enemy.die);
    EXPECT_EQ(state(enemy), "die1");
    Ref<GameObject> gone = enemy.game_object();
    // 0.9 s and then 0.2 s more bracket the one-second delay; the Ref turns false once the object
    // is destroyed.
    simulate(0.9);
    EXPECT_TRUE(gone);
    simulate(0.2);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(player().die);
}

TEST_F(Player, KickingAgainWhileKickingDoesNothingAndTheStickEndsItAfterTheCurrentKick) {
    freeze_fighters();
    start_level();
    GameObject& f = touch_fighter1();
    press("kicking");
    simulate(0.2);
    press("kicking");  // already kicking
    simulate(0.8);     // kicks at 0 and 0.6 s only
    EXPECT_NEAR(health(f), 0.8f, 1e-4f);
    // A push of the stick that a physics step sees ends the kicking, but not the kick under way.
    stick(0.0f, -0.2f);
    frames(1);
    ticks(2);
    stick(0.0f, 0.0f);
    EXPECT_FALSE(player().stay);
    simulate(2.0);
    EXPECT_NEAR(health(f), 0.8f, 1e-4f);
}

TEST_F(Player, AKickPressedAgainRightAfterTheStickReplacesTheOneEndingInsteadOfDoublingIt) {
    freeze_fighters();
    start_level();
    GameObject& f = touch_fighter1();
    press("kicking");  // 0.9
    simulate(0.1);
    stick(0.0f, -0.1f);
    frames(1);
    stick(0.0f, 0.0f);
    frames(1);
    press("kicking");  // 0.8 at once, then one kick every 0.6 s
    // Kicks follow at 0.6 and 1.2 s after the second press, taking 0.8 down to 0.6. Had the first
    // kicking routine kept running beside the new one, the bar would be lower.
    simulate(1.5);
    EXPECT_NEAR(health(f), 0.6f, 1e-4f);
}

TEST_F(Player, AKickHurtsOnlyTheRememberedOpponentAndOnlyWithinReach) {
    freeze_fighters();
    start_level();
    GameObject& touched = touch_fighter1();
    // Back off beyond reach of the one touched; another, never touched, stands right by.
    const Vec3 p = player().transform().position();
    // 1.7 is out of reach and the 1.4 used further down is within it, so the limit lies between
    // the two.
    place(touched, p + Vec3{0.0f, 0.0f, 1.7f});
    GameObject& other = fighter("fighter2").game_object();
    place(other, p + Vec3{-1.1f, 0.0f, 0.0f});
    frames(2);
    EXPECT_FALSE(player().kick);
    // Moving out of reach clears kick but not the opponent, so the button still plays the kick
    // without hurting anyone.
    EXPECT_EQ(player().opponent(), &touched);
    press("kicking");
    simulate(1.5);
    EXPECT_EQ(state(player()).substr(0, 4), "kick");
    EXPECT_EQ(health(touched), 1.0f);
    EXPECT_EQ(health(other), 1.0f);
    // Back within reach, the kicks land.
    place(touched, p + Vec3{0.0f, 0.0f, 1.4f});
    simulate(0.7);
    EXPECT_TRUE(player().kick);
    EXPECT_LT(health(touched), 1.0f);
    EXPECT_EQ(health(other), 1.0f);
}

// Whether a touched object is a fighter is read from what it carries at the touch: one whose
// fighter rules were taken off is no opponent, and once given them again it is.
TEST_F(Player, WhatATouchedFighterCarriesIsReadAtEachTouch) {
    freeze_fighters();
    start_level();
    GameObject& one = touch_fighter1();
    place(one, player().transform().position() + Vec3{0.0f, 0.0f, 3.0f});
    GameObject& two = fighter("fighter2").game_object();
    // The object stays in the scene and can still be touched; only its fighter rules are removed.
    engine.destroy(*two.get_component<lvl2playerAi>());
    frames(1);
    // Standing in the player, touching it every step.
    place(two, player().transform().position() + Vec3{0.3f, 0.0f, 0.0f});
    frames(30);
    EXPECT_EQ(player().opponent(), &one);
    // The rules are added disabled, so the fighter does not start acting, yet their presence alone
    // makes the next touch count.
    two.add_component<lvl2playerAi>().set_enabled(false);
    EXPECT_TRUE(run_until([&] { return player().opponent() == &two; }, 1.0));
}

TEST_F(Player, EmptyHealthKillsAndTheLosePanelComesSevenSecondsLaterWhileTheFightGoesOn) {
    start_level();
    simulate(1.0);
    set_health(player(), 0.0f);
    frames(1);
    EXPECT_TRUE(player().die);
    EXPECT_TRUE(player().win);
    EXPECT_EQ(state(player()).substr(0, 3), "die");
    EXPECT_NE(player().game_object().get_component_in_children<ParticleSystem>(), nullptr);  // blood
    const float t0 = ui().t;
    // 6.9 s and then 0.2 s more bracket the seven-second delay. Until it ends, GmRun stays true
    // and the countdown keeps falling.
    simulate(6.9);
    EXPECT_FALSE(shown(ui().losepanel));
    EXPECT_TRUE(player().GmRun);
    EXPECT_NEAR(ui().t, t0 - 6.9f, 0.05f);  // the countdown goes on
    EXPECT_EQ(plays("lose"), 0);
    simulate(0.2);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_TRUE(shown(player().looseobj));
    EXPECT_FALSE(shown(ui().gameplaypanel));
    EXPECT_FALSE(player().GmRun);
    EXPECT_FALSE(ui().startcount);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_EQ(plays("win"), 0);
}

TEST_F(Player, TheTimeOutDuringTheDeathSequenceIsNoWin) {
    start_level();
    // The countdown reaches zero about 3 s in, well inside the seven seconds before the lose
    // panel, so both endings would compete if death did not rule out the win.
    ui().t = 3.0f;
    set_health(player(), 0.0f);
    simulate(7.5);
    EXPECT_LT(ui().t, 0.0f);
    EXPECT_EQ(plays("win"), 0);
    EXPECT_FALSE(shown(ui().winpanel));
    EXPECT_TRUE(shown(ui().losepanel));
}

class TimeOut : public KickFightTest, public ::testing::WithParamInterface<float> {};

TEST_P(TimeOut, WinsWithAnyHealthLeft) {
    start_level();
    set_health(player(), GetParam());
    // Half a second is left: at 0.4 s the win has not come, at 0.6 s it has.
    ui().t = 0.5f;
    simulate(0.4);
    EXPECT_FALSE(player().win);
    simulate(0.2);
    EXPECT_TRUE(player().win);
    EXPECT_FALSE(player().die);
    EXPECT_EQ(plays("win"), 1);
    EXPECT_TRUE(shown(ui().wineffet));
    EXPECT_EQ(state(player()), "win");
    EXPECT_NEAR(player().transform().euler_angles().y, 180.0f, 0.01f);
    // The win came about 0.1 s before this point, so 4.8 s more is still short of five seconds
    // after it and the next 0.2 s passes them.
    simulate(4.8);
    EXPECT_FALSE(shown(ui().winpanel));
    simulate(0.2);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_TRUE(player().GmRun);
    EXPECT_TRUE(ui().startcount);
    EXPECT_EQ(plays("lose"), 0);
}

INSTANTIATE_TEST_SUITE_P(Health, TimeOut, ::testing::Values(1.0f, 0.5f, 0.001f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             // Test names may not contain a decimal point, so the health is
                             // written in thousandths: 0.5 gives "Health500Thousandths". Adding
                             // 0.5 before the cast rounds to the nearest whole number instead of
                             // cutting off.
                             return "Health" + std::to_string(static_cast<int>(p.param * 1000.0f + 0.5f)) +
                                    "Thousandths";
                         });

TEST_F(Player, DeadWithTheStickHeldTheBodyStillFollowsTheStickInsideTheArena) {
    freeze_fighters();
    start_level();
    stick(-1.0f, 0.0f);
    simulate(0.3);
    set_health(player(), 0.0f);
    frames(1);
    ASSERT_TRUE(player().die);
    // Five seconds is more than enough to cross the arena, so the body ends at the west wall and
    // the two bounds check that it neither stops short nor passes through.
    simulate(5.0);
    EXPECT_LE(player().transform().position().x, -player().maxX + 0.3f);
    EXPECT_GE(player().transform().position().x, -player().maxX - 0.1f);
}

}  // namespace
}  // namespace pp
