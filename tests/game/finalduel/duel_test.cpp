/*
 * Plays the final duel from the run towards the boss to the win or lose panel, with the two health
 * bars as the measure of each blow. The run must be started first; once reach_fight returns, the
 * boss warms up and then kicks unaided, so longer tests keep refilling the player's bar. Movement
 * limits are worked out from the number of fixed steps passed, not from frames, because a frame of
 * 1/60 s is shorter than a step of 0.02 s and may contain none.
 */
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_system.h"
#include "finalduel_fixture.h"

namespace pp {
namespace {

using testing::FinalDuelTest;
namespace fd = finalduel;

class Duel : public FinalDuelTest {
  protected:
    float to_boss() {
        return distance(player().transform().position(), player().boss->transform().position());
    }
    // The result is a view of the state's name, so compare it at once and do not keep it across
    // frames. The object must have an Animator.
    std::string_view state_of(GameObject& g) { return g.get_component<Animator>()->current_state(); }
    // Runs until the condition holds, keeping the player's bar full so the boss cannot end the
    // fight first.
    template <class F>
    bool run_unhurt_until(F condition, double limit) {
        // The refill is part of the condition, so it is done whenever run_until evaluates it,
        // before the caller's own condition is read. A condition that is always false turns this
        // into a plain wait of limit seconds.
        return run_until(
            [&] {
                player_health().set_fill_amount(1.0f);
                return condition();
            },
            limit);
    }
};

TEST_F(Duel, TheRunnerApproachesTheBossAtSevenUnitsASecondAndStopsWithinOnePointTwo) {
    start_run();
    Vec3 p = player().transform().position();
    // Sets x as well as z, unlike reach_fight, so the approach and the final facing are also tried
    // from x = 3.
    p.x = 3.0f;
    p.z = fd::k_arena_z - 2.0f;
    player().transform().set_position(p);
    ASSERT_TRUE(run_until([&] { return player().winlevel; }, 2.0));
    const float health = player_health().fill_amount();
    float last = to_boss();
    int steps = 0;
    while (!player().stopfolow && steps < 500) {
        const auto before = engine.fixed_step_count();
        frames(1);
        const auto n = static_cast<float>(engine.fixed_step_count() - before);
        // At 7 units a second one fixed step covers 7 * 0.02 = 0.14 units, and a frame with no
        // step covers nothing. The last term is for float rounding.
        EXPECT_LE(last - to_boss(), 7.0f * 0.02f * n + 1e-4f);
        last = to_boss();
        // The fight begins on arrival, so the checks below, which expect a waiting boss and a
        // running player, no longer apply in that frame.
        if (player().stopfolow) {
            break;
        }
        EXPECT_FALSE(boss().fight) << "the boss waits for the runner";
        EXPECT_FLOAT_EQ(player_health().fill_amount(), health);
        EXPECT_EQ(state_of(player().game_object()), "run");
        ++steps;
    }
    EXPECT_LT(to_boss(), 1.2f);
    // The runner stops in the first step that brings it within 1.2. That step covers at most 0.14,
    // so it cannot end up closer than 1.06.
    EXPECT_GT(to_boss(), 1.2f - 7.0f * 0.02f - 1e-4f);
    // It faces the boss.
    const Vec3 ahead = player().transform().forward();
    Vec3 to = player().boss->transform().position() - player().transform().position();
    // Facing is judged on the ground plane, so a difference in height between the two origins does
    // not count.
    to.y = 0.0f;
    EXPECT_GT(glm::dot(ahead, glm::normalize(to)), 0.999f);
}

TEST_F(Duel, ArrivingShowsTheFightControlsStartsTheBossAndSwingsTheCameraToTheFightView) {
    EXPECT_FALSE(shown(player().fightpanel));
    reach_fight();
    EXPECT_TRUE(shown(player().fightpanel));
    EXPECT_TRUE(boss().fight);
    EXPECT_EQ(state_of(player().game_object()), "idle1");
    Transform& cam = Camera::main()->transform();
    const Vec3 campos = player().campos->transform().position();
    float last = distance(cam.position(), campos);
    // Four seconds of frames. The camera is held to the same limit of 0.14 units per fixed step as
    // the runner, which rules out a jump to the fight view.
    for (int i = 0; i < 240; ++i) {
        const auto before = engine.fixed_step_count();
        frames(1);
        const auto n = static_cast<float>(engine.fixed_step_count() - before);
        const float d = distance(cam.position(), campos);
        EXPECT_LE(last - d, 7.0f * 0.02f * n + 1e-4f);
        last = d;
        // The watch outlasts the boss's warm-up, so the bar is refilled to keep the fight going.
        player_health().set_fill_amount(1.0f);
    }
    EXPECT_LT(distance(cam.position(), campos), 1e-3f);
    const Vec3 want = glm::normalize(player().look->transform().position() - campos);
    EXPECT_GT(glm::dot(cam.forward(), want), 0.9999f);
}

// The boss squares up for two seconds, then kicks every 0.6 s.
TEST_F(Duel, TheBossKicksEverySixTenthsOfASecondForAQuarterToATenthAfterSquaringUp) {
    reach_fight();
    player_health().set_fill_amount(1.0f);
    std::vector<double> at;
    float last = 1.0f;
    const double start = engine.time();
    // Two of the six seconds go to squaring up. Kicks at 2.0, 2.6 and so on to 5.6 s make seven,
    // of which six are required. Seven kicks of at most 0.1 take 0.7, so the bar filled above
    // lasts without a refill.
    while (engine.time() - start < 6.0) {
        frames(1);
        const float now = player_health().fill_amount();
        if (now < last) {
            at.push_back(engine.time());
            EXPECT_GE(last - now, 0.025f - 1e-5f);
            EXPECT_LE(last - now, 0.1f + 1e-5f);
        }
        last = now;
    }
    ASSERT_GE(at.size(), 6u);
    // The first kick may be two frames off, since the start is read after the fight has begun;
    // later gaps may differ by one frame only.
    EXPECT_NEAR(at[0] - start, enemfight::k_warm_up, 2.0 / 60.0 + 1e-6);
    for (std::size_t k = 1; k < at.size(); ++k) {
        EXPECT_NEAR(at[k] - at[k - 1], 0.6, 1.0 / 60.0 + 1e-6);
    }
}

// One tap, one kick: taps during a kick add one more kick after it, not one each, and a player
// who stops tapping stops kicking.
TEST_F(Duel, EachTapIsOneKickAndTwelveKicksEmptyTheBossesBar) {
    reach_fight();
    press("kicking");
    // One kick takes 0.085 of the bar. Eleven leave 0.065 and the twelfth brings the total to
    // 1.02, which is why twelve are needed.
    EXPECT_NEAR(boss_health().fill_amount(), 1.0f - 0.085f, 1e-5f);
    EXPECT_TRUE(player().is_kicking());
    // Compares only the first four letters, so any state whose name begins with kick will do.
    EXPECT_EQ(state_of(player().game_object()).substr(0, 4), "kick");
    EXPECT_FLOAT_EQ(player().get_component<Animator>()->speed, 2.0f);
    for (int i = 0; i < 5; ++i) {
        press("kicking");
    }
    EXPECT_NEAR(boss_health().fill_amount(), 1.0f - 0.085f, 1e-5f);
    // The condition never holds, so this waits the full three seconds and its false result is
    // expected. That is time for the one kept kick, and for any wrongly kept others to show in the
    // boss's bar.
    run_unhurt_until([] { return false; }, 3.0);
    EXPECT_NEAR(boss_health().fill_amount(), 1.0f - 2 * 0.085f, 1e-5f);
    EXPECT_FALSE(player().is_kicking());
    // Hammering kicks every 0.6 s: kicks 3 to 12.
    const double first = engine.time();
    ASSERT_TRUE(run_unhurt_until(
        [&] {
            // A tap every sixth frame, or 0.1 s, is far quicker than a 0.6 s kick, so another kick
            // is always waiting when one ends.
            if (engine.frame_count() % 6 == 0) {
                std::string why;
                EXPECT_TRUE(engine.system<UiSystem>().press("kicking", why)) << why;
            }
            return boss_health().fill_amount() <= 0.0f;
        },
        10.0));
    // The first of these ten kicks comes almost at once, so only the nine gaps between them take
    // time: 9 * 0.6 = 5.4 s.
    EXPECT_NEAR(engine.time() - first, 9 * 0.6, 0.15);
    frames(1);
    EXPECT_TRUE(player().has_won());
    EXPECT_TRUE(boss().die);
    EXPECT_FALSE(boss().fight);
}

TEST_F(Duel, EveryLandedKickThudsAndThrowsSparks) {
    reach_fight();
    GameObject& boss_object = boss().game_object();
    auto* sparks = boss_object.transform().child(2)->get_component<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->particle_count(), 0u);
    const int before = plays("kick");
    press("kicking");
    frames(1);
    EXPECT_GT(sparks->particle_count(), 0u);
    EXPECT_GE(plays("kick"), before + 1);
    // Both fighters' kicks are heard: the player's second and the boss's first.
    simulate(1.0);
    press("kicking");
    // This runs past the boss's two-second warm-up: 1.0 and 1.2 s plus a frame. Two kicks by the
    // player and at least one by the boss make the three sounds expected.
    simulate(1.2);
    EXPECT_GE(plays("kick"), before + 3);
}

TEST_F(Duel, WinningDefeatsTheBossAndShowsTheWinPanelSevenSecondsLater) {
    reach_fight();
    // Leaves exactly one kick's worth in the bar, so the next press decides the duel.
    boss_health().set_fill_amount(0.085f);
    press("kicking");
    frames(1);
    ASSERT_TRUE(player().has_won());
    EXPECT_EQ(plays("win"), 1);
    EXPECT_TRUE(shown(ui().wineffet));
    EXPECT_EQ(state_of(player().game_object()), "win");
    EXPECT_EQ(state_of(boss().game_object()), "die1");
    EXPECT_TRUE(boss().kick);
    const float health = player_health().fill_amount();
    // The win panel is due after seven seconds: 6.8 s is just too early, and 0.3 s more is just
    // enough.
    simulate(6.8);
    EXPECT_FALSE(shown(ui().winpanel));
    EXPECT_FLOAT_EQ(player_health().fill_amount(), health) << "a defeated boss kicks no more";
    simulate(0.3);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
    EXPECT_EQ(plays("lose"), 0);
    EXPECT_EQ(state_of(boss().game_object()), "die1");
}

TEST_F(Duel, APlayerWhoNeverKicksLosesAndSeesTheLosePanelSevenSecondsLater) {
    reach_fight();
    ASSERT_TRUE(run_until([&] { return player().is_dead(); }, 20.0));
    EXPECT_LE(player_health().fill_amount(), 0.0f);
    EXPECT_TRUE(boss().win);
    EXPECT_FALSE(boss().fight);
    EXPECT_EQ(state_of(boss().game_object()), "win");
    EXPECT_EQ(state_of(player().game_object()), "die1");
    EXPECT_FLOAT_EQ(boss_health().fill_amount(), 1.0f);
    simulate(6.8);
    // The win sound plays as soon as the boss falls, but the lose sound waits for its panel.
    EXPECT_EQ(plays("lose"), 0);
    EXPECT_TRUE(shown(ui().gameplaypanel));
    simulate(0.3);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_FALSE(shown(ui().gameplaypanel));
    EXPECT_TRUE(shown(player().looseobj));
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
    EXPECT_EQ(plays("win"), 0);
    // Kicking after the end does nothing.
    player().kicking();
    EXPECT_FLOAT_EQ(boss_health().fill_amount(), 1.0f);
}

// A kick kept from a tap during the last kick before the player falls is never kicked.
TEST_F(Duel, AKickKeptForAfterThePlayersFallIsNeverKicked) {
    reach_fight();
    // Stops 0.1 s before the boss's first kick. The bar is then set to 0.01, less than the weakest
    // kick's 0.025, so that kick fells the player while the player's own 0.6 s kick is still
    // running.
    simulate(enemfight::k_warm_up - 0.1);
    player_health().set_fill_amount(0.01f);
    press("kicking");
    press("kicking");  // kept for when this kick ends
    ASSERT_TRUE(run_until([&] { return player().is_dead(); }, 1.0));
    simulate(2.0);
    // Only the kick made before the fall counts. Had the kept one followed, the bar would be down
    // by 0.17.
    EXPECT_NEAR(boss_health().fill_amount(), 1.0f - 0.085f, 1e-5f);
    EXPECT_FALSE(player().has_won());
    simulate(6.0);
    EXPECT_EQ(plays("win"), 0);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_FALSE(shown(ui().winpanel));
}

TEST_F(Duel, BothBarsEmptyInOneStepCountAsAWinOnly) {
    reach_fight();
    // Both bars are emptied between frames, so the next check finds them empty together and the
    // win must take precedence.
    player_health().set_fill_amount(0.0f);
    boss_health().set_fill_amount(0.0f);
    // Two frames last 0.033 s, so at least one fixed step of 0.02 s falls within them.
    frames(2);
    EXPECT_TRUE(player().has_won());
    EXPECT_FALSE(player().is_dead());
    EXPECT_FALSE(boss().win);
    // Longer than the seven seconds either panel waits, so a lose panel set going by mistake would
    // show by now.
    simulate(8.0);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
    EXPECT_FALSE(shown(player().looseobj));
    EXPECT_EQ(plays("win"), 1);
    EXPECT_EQ(plays("lose"), 0);
}

}  // namespace
}  // namespace pp
