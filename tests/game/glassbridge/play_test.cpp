/*
 * Plays the glass bridge through screen taps and checks what becomes of the player, the panels,
 * the sounds and the lose panel. Each test calls start_level first, which waits for the start
 * button and presses it; later taps aim at world points that the camera turns into pixels.
 * Progress is read from the controller: actual_step starts at 1 and goes up by one with a safe
 * landing, while game_run turns false when the player falls.
 */
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/glassbridge/Level_4_GlassBreak.h"
#include "glassbridge_fixture.h"

namespace pp {
namespace {

using testing::GlassBridgeTest;

using Play = GlassBridgeTest;

TEST_F(Play, ASafePanelCarriesThePlayerAndOffersTheNextPairOnly) {
    start_level();
    const int safe = safe_of(0);
    tap_glass(safe);
    EXPECT_EQ(ctr().anim->current_state(), "jump");
    ASSERT_TRUE(run_until([&] { return ctr().actual_step == 2; }, 2.0));
    EXPECT_LT(glm::distance(player().transform().position(), glass(safe).pos_jumping->transform().position()),
              1e-3f);
    EXPECT_NEAR(player().transform().position().y, 0.0f, 1e-3f);
    EXPECT_EQ(ctr().anim->current_state(), "idle_glass");
    for (int i = 0; i < 14; ++i) {
        // actual_step counts from 1 and panel pairs from 0, so at actual_step 2 the pair on offer
        // is 2 * 1 = 2 and 3.
        EXPECT_EQ(glass(i).is_active, i == 2 || i == 3) << "panel " << i;
        EXPECT_EQ(look(i), i == 2 || i == 3 ? 1 : 0) << "panel " << i;
    }
    // A kinematic body is not pulled down by gravity, so the player stays on the glass between
    // jumps.
    EXPECT_TRUE(ctr().body()->is_kinematic());
}

TEST_F(Play, PanelsPassedAndPanelsAheadIgnoreTaps) {
    start_level();
    cross_step();
    cross_step();
    // A failed ASSERT inside cross_step leaves only that helper, so the count is asserted here as
    // well. At 3 the pair on offer is 4 and 5, which the list below leaves out.
    ASSERT_EQ(ctr().actual_step, 3);
    const Vec3 at = player().transform().position();
    // The pair passed and the pair beyond the next one, both panels of each.
    for (const int i : {0, 1, 2, 3, 6, 7, 12, 13}) {
        tap_glass(i);
        // Long enough for an accepted tap to have moved the player before the position is
        // compared.
        simulate(0.7);
        EXPECT_LT(glm::distance(player().transform().position(), at), 1e-4f) << "panel " << i;
    }
    EXPECT_EQ(ctr().actual_step, 3);
    EXPECT_TRUE(ctr().game_run);
}

TEST_F(Play, ATapThatHitsNoPanelIsIgnored) {
    start_level();
    const Vec3 at = player().transform().position();
    tap_world(Vec3{0.0f, 0.0f, 2.2f});     // between the panels of the pair
    tap_world(Vec3{0.0f, -30.0f, 12.0f});  // down into the drop
    simulate(0.7);
    EXPECT_EQ(player().transform().position(), at);
    EXPECT_EQ(ctr().actual_step, 1);
}

// One tap is one step: taps on either panel while the player is in the air are not kept.
TEST_F(Play, TapsInTheAirAreIgnoredSoOneTapIsOneStep) {
    start_level();
    tap_glass(safe_of(0));
    simulate(0.1);
    tap_glass(safe_of(0));
    // If this tap were kept, the player would break a panel after landing, which the count of
    // shattered panels would show.
    tap_glass(wrong_of(0));
    ASSERT_TRUE(run_until([&] { return ctr().actual_step == 2; }, 2.0));
    simulate(1.5);
    EXPECT_EQ(ctr().actual_step, 2) << "the landing offers the next pair, and nothing jumps on";
    EXPECT_TRUE(ctr().game_run);
    EXPECT_EQ(count_shattered(), 0);
    const Vec3 safe = glass(safe_of(0)).pos_jumping->transform().position();
    EXPECT_LT(glm::distance(player().transform().position(), safe), 1e-3f);
    // The next tap, after the landing, jumps again.
    cross_step();
    EXPECT_EQ(ctr().actual_step, 3);
}

TEST_F(Play, AFallCutsShortAJumpStillInTheAir) {
    start_level();
    tap_glass(wrong_of(0));
    simulate(0.2);
    // If the player followed this second tap it would end at the safe panel, which the distance
    // check in the loop rules out.
    tap_glass(safe_of(0));
    ASSERT_TRUE(run_until([&] { return !ctr().game_run; }, 2.0));
    const Vec3 safe = glass(safe_of(0)).pos_jumping->transform().position();
    float last_y = player().transform().position().y;
    for (int k = 0; k < 20; ++k) {
        simulate(0.1);
        const float y = player().transform().position().y;
        ASSERT_LT(y, last_y) << "the player never stops in the air";
        last_y = y;
        EXPECT_GT(glm::distance(player().transform().position(), safe), 0.5f)
            << "nor reaches the other panel";
    }
    EXPECT_EQ(ctr().actual_step, 1);
}

TEST_F(Play, ABreakingPanelShattersAloneAndThePlayerFallsOutOfSight) {
    start_level();
    cross_step();
    // wrong_of flips the lowest bit of the safe index: with panel 2 safe it gives 3, with 3 safe
    // it gives 2.
    const int wrong = wrong_of(1);
    tap_glass(wrong);
    ASSERT_TRUE(run_until([&] { return !ctr().game_run; }, 2.0));
    const double fell = engine.unscaled_time();
    // logged() compares whole lines, so this text must match the message letter for letter.
    EXPECT_TRUE(logged("lose worng"));
    EXPECT_FALSE(countdown().active);
    EXPECT_EQ(count_shattered(), 1);
    EXPECT_TRUE(glass(wrong).break_glass->active_self());
    EXPECT_FALSE(glass(wrong).get_component<MeshRenderer>()->enabled());
    EXPECT_FALSE(glass(wrong).get_component<Collider>()->enabled());
    for (int i = 0; i < 14; ++i) {
        EXPECT_FALSE(glass(i).is_active) << "panel " << i;
        EXPECT_EQ(look(i), 0) << "panel " << i;
        if (i != wrong) {
            EXPECT_TRUE(glass(i).get_component<Collider>()->enabled()) << "panel " << i;
        }
    }
    EXPECT_EQ(ctr().anim->current_state(), "fall");
    EXPECT_FALSE(ctr().body()->is_kinematic());
    EXPECT_EQ(plays("hit2"), 1);
    EXPECT_EQ(plays("lose"), 0);
    // Nothing holds the player up: it drops faster and faster until the lose panel.
    float last_y = player().transform().position().y;
    // 30 steps of 0.1 s end about 3 s after the fall, before the lose panel is due at 4 s, so it
    // must still be hidden after the loop.
    for (int k = 0; k < 30; ++k) {
        simulate(0.1);
        const float y = player().transform().position().y;
        ASSERT_LT(y, last_y - 0.05f) << "after " << (k + 1) * 0.1 << " s";
        last_y = y;
    }
    EXPECT_LT(last_y, -15.0f);
    EXPECT_FALSE(shown(ctr().lose_panel));
    ASSERT_TRUE(run_until([&] { return shown(ctr().lose_panel); }, 2.0));
    EXPECT_NEAR(engine.unscaled_time() - fell, 4.0, 0.05);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_TRUE(shown(ctr().looseobj));
    EXPECT_FALSE(shown(ctr().InGame_Panel));
    EXPECT_FALSE(shown(ctr().win_panel));
    // The count stopped for good.
    const float frozen = countdown().total_time;
    // A count still running would change in these seconds, so exact equality is enough below.
    simulate(3.0);
    EXPECT_EQ(countdown().total_time, frozen);
    EXPECT_EQ(plays("win"), 0);
}

TEST_F(Play, TheShardsOfABrokenPanelAllFlyDownward) {
    start_level();
    const int wrong = wrong_of(0);
    GameObject& broken = *glass(wrong).break_glass;
    ASSERT_FALSE(broken.active_self()) << "the broken copy waits, hidden";
    tap_glass(wrong);
    ASSERT_TRUE(run_until([&] { return broken.active_self(); }, 2.0));
    frames(2);
    const auto* breaker = broken.get_component<Level_4_GlassBreak>();
    // With an empty list the loop below would pass without checking a single shard.
    ASSERT_EQ(breaker->list_glass_parts.size(), 4u);
    for (const auto& part : breaker->list_glass_parts) {
        EXPECT_LT(part->velocity().y, -1.0f);
    }
    // The handles are copied because the breaker goes away with the broken copy; the copies can
    // still be asked whether their shards exist.
    const std::vector<Ref<Rigidbody>> parts = breaker->list_glass_parts;
    simulate(2.5);
    for (const auto& part : parts) {
        ASSERT_TRUE(part);
        EXPECT_LT(part->position().y, -15.0f) << "shards fall out of sight";
    }
    // Out of sight, the broken copy is taken away.
    simulate(0.6);
    EXPECT_FALSE(glass(wrong).break_glass);
    for (const auto& part : parts) {
        EXPECT_FALSE(part);
    }
    // count_shattered also counts a panel whose broken copy is gone, so the total stays at 1 after
    // the removal.
    EXPECT_EQ(count_shattered(), 1);
}

}  // namespace
}  // namespace pp
