#include <algorithm>
#include <map>

#include "kickfight_fixture.h"

namespace pp {
namespace {

using testing::KickFightTest;

// Three fighters and the player, placed by hand before the start.
struct SearchCase {
    const char* name;
    Vec3 f2, f3, me;
    bool f2_shares_the_name;
    const char* expected;  // object name of the pick; "" for none
};

class Search : public KickFightTest, public ::testing::WithParamInterface<SearchCase> {
  protected:
    Search() : KickFightTest(3) {}
};

TEST_P(Search, PicksTheNearestFighterWithAnotherName) {
    const SearchCase& c = GetParam();
    lvl2playerAi& f1 = fighter("fighter1");
    GameObject& f2 = fighter("fighter2").game_object();
    GameObject& f3 = fighter("fighter3").game_object();
    // Placed by transform alone: the search reads positions, and no frame runs.
    f1.transform().set_position(Vec3{0.0f, 0.0f, 5.0f});
    f2.transform().set_position(c.f2);
    f3.transform().set_position(c.f3);
    player().transform().set_position(c.me);
    if (c.f2_shares_the_name) {
        f2.set_name("fighter1");
    }
    f1.findplayer();
    const GameObject* pick = f1.mainplayer.get();
    if (*c.expected == '\0') {
        EXPECT_EQ(pick, nullptr);
    } else {
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->name(), c.expected);
        EXPECT_NE(pick, &f1.game_object());
    }
    EXPECT_EQ(f1.allplayer.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        SearchCase{"NearestWins", {0, 0, 6.5f}, {0, 0, 7.0f}, {0, 0, -5}, false, "fighter2"},
        SearchCase{"SameNameIsPassedOver", {0, 0, 6.5f}, {0, 0, 7.0f}, {0, 0, -5}, true, "fighter3"},
        SearchCase{
            "TieGoesToTheEarlierInTheList", {1.5f, 0, 5}, {-1.5f, 0, 5}, {0, 0, -5}, false, "fighter2"},
        SearchCase{"ThePlayerIsACandidate", {0, 0, 7.5f}, {0, 0, 8.0f}, {0, 0, 4.0f}, false, "player"},
        SearchCase{"NothingNearerThan1000", {0, 0, 2000}, {0, 0, 2000}, {0, 0, 3000}, false, ""}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

TEST_F(KickFightTest, ASecondSearchBeforeTheFrameRuleClearsTheGuardChangesNothing) {
    lvl2playerAi& f1 = fighter("fighter1");
    f1.findplayer();
    GameObject* first = f1.mainplayer.get();
    ASSERT_NE(first, nullptr);
    fighter("fighter2").transform().set_position(f1.transform().position() + Vec3{0.1f, 0.0f, 0.0f});
    f1.findplayer();
    EXPECT_EQ(f1.mainplayer.get(), first);
}

// Three fighters going for the player and a pair fighting each other.
class Duels : public KickFightTest {
  protected:
    Duels() : KickFightTest(5, 11) {}
};

// With two of the player's attackers held still, every fill drop has a single cause.
TEST_F(Duels, AiKicksTakeMoreFromFightersThanFromThePlayer) {
    fighter("fighter2").set_enabled(false);
    fighter("fighter3").set_enabled(false);
    start_level();
    std::map<const Component*, float> last;
    std::vector<float> on_player, on_fighters;
    auto sample = [&](const Component& c, std::vector<float>& into) {
        const float now = health(c);
        if (last.count(&c) && now < last[&c]) {
            into.push_back(last[&c] - now);
        }
        last[&c] = now;
    };
    lvl2playerAi& one = fighter("fighter4");
    lvl2playerAi& two = fighter("fighter5");
    for (int i = 0; i < 60 * 14; ++i) {
        frames(1);
        sample(player(), on_player);
        sample(one, on_fighters);
        sample(two, on_fighters);
    }
    ASSERT_GE(on_player.size(), 15u);
    ASSERT_GE(on_fighters.size(), 30u);
    const auto [pmin, pmax] = std::minmax_element(on_player.begin(), on_player.end());
    const auto [fmin, fmax] = std::minmax_element(on_fighters.begin(), on_fighters.end());
    EXPECT_GE(*pmin, 0.005f - 1e-5f);
    EXPECT_LE(*pmax, 0.025f + 1e-5f);
    EXPECT_LT(*pmin, 0.01f);  // below anything a fighter takes
    EXPECT_GE(*fmin, 0.01f - 1e-5f);
    EXPECT_LE(*fmax, 0.03f + 1e-5f);
    EXPECT_GT(*fmax, 0.025f);  // above anything the player takes
    // At most one kick every 0.6 s from each attacker.
    EXPECT_LE(on_fighters.size(), 2u * (static_cast<std::size_t>(14.0 / 0.6) + 1u));
}

TEST_F(Duels, AFighterWhoseTargetFallsSearchesAgainInTheSameFrameAndStopsKicking) {
    start_level();
    lvl2playerAi& one = fighter("fighter4");
    lvl2playerAi& two = fighter("fighter5");
    ASSERT_TRUE(run_until([&] { return one.kicking() && one.mainplayer.get() == &two.game_object(); }, 5.0));
    set_health(two, 0.0f);
    ticks(1);  // the second falls in its own turn, after the first's
    ASSERT_TRUE(two.die);
    Ref<GameObject> gone = two.game_object();
    ticks(1);
    // The fallen one is still the nearest "Player" for a second: picked again, and again.
    EXPECT_EQ(one.mainplayer.get(), &two.game_object());
    const float before = health(two);
    simulate(0.9);
    EXPECT_EQ(health(two), before);  // no kick after the fall
    simulate(0.2);
    ASSERT_FALSE(gone);
    frames(1);
    GameObject* next = one.mainplayer.get();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->name(), "fighter5");
}

// Whether the target has fallen is read from what the target carries now: fighter rules taken off
// a target, or fallen ones put on it, count from the next frame.
TEST_F(Duels, WhatATargetCarriesIsReadAfresh) {
    start_level();
    lvl2playerAi& one = fighter("fighter4");
    GameObject& two = fighter("fighter5").game_object();
    ASSERT_TRUE(run_until([&] { return one.mainplayer.get() == &two; }, 5.0));
    frames(2);
    engine.destroy(*two.get_component<lvl2playerAi>());
    frames(2);
    EXPECT_EQ(one.mainplayer.get(), &two);  // nothing says it fell

    lvl2playerAi& chaser = fighter("fighter1");
    GameObject& me = player().game_object();
    ASSERT_TRUE(run_until([&] { return chaser.mainplayer.get() == &me; }, 5.0));
    frames(2);
    me.add_component<lvl2playerAi>().die = true;  // found before the player's own rules
    me.set_tag("Untagged");
    frames(2);
    ASSERT_NE(chaser.mainplayer.get(), nullptr);
    EXPECT_NE(chaser.mainplayer.get(), &me);
}

TEST_F(Duels, ANewTargetAlreadyWithinReachIsKickedToo) {
    lvl2playerAi& f2 = fighter("fighter2");
    f2.set_enabled(false);
    start_level();
    lvl2playerAi& one = fighter("fighter4");
    lvl2playerAi& two = fighter("fighter5");
    ASSERT_TRUE(run_until([&] { return one.kicking() && one.mainplayer.get() == &two.game_object(); }, 5.0));
    // fighter2 steps in beside the pair just as the second of it falls.
    place(f2.game_object(), one.transform().position() + Vec3{0.0f, 0.0f, 0.8f});
    set_health(two, 0.0f);
    simulate(1.2);  // the fallen one is gone
    const float h2 = health(f2);
    simulate(2.0);
    EXPECT_TRUE(one.kicking());
    EXPECT_LT(health(f2), h2);
}

TEST_F(Duels, ATargetThatSlipsAwayAndBackIsKickedOnceEveryKickNotTwice) {
    start_level();
    lvl2playerAi& one = fighter("fighter4");
    lvl2playerAi& two = fighter("fighter5");
    ASSERT_TRUE(run_until([&] { return one.kicking() && one.mainplayer.get() == &two.game_object(); }, 5.0));
    simulate(0.1);  // in the middle of a kick's wait
    const Vec3 at = two.transform().position();
    place(two.game_object(), at + (at - one.transform().position()) * 3.0f);
    ticks(1);
    EXPECT_FALSE(one.kicking());
    place(two.game_object(), at);
    ticks(1);
    ASSERT_TRUE(one.kicking());
    // Only fighter4 kicks fighter5: count its hits.
    int hits = 0;
    float last = health(two);
    for (int i = 0; i < 180; ++i) {
        frames(1);
        hits += health(two) < last;
        last = health(two);
    }
    EXPECT_GE(hits, 4);
    EXPECT_LE(hits, 6);  // one every 0.6 s over 3 s
}

TEST_F(Duels, WithTheCountdownBelowZeroNoFighterActsAtZeroTheyStillDo) {
    start_level();
    simulate(3.0);
    ui().startcount = false;
    ui().t = 0.0f;
    lvl2playerAi& one = fighter("fighter4");
    const float h4 = health(fighter("fighter5"));
    simulate(1.3);
    EXPECT_LT(health(fighter("fighter5")), h4);  // at exactly 0 they fight on
    ui().t = -0.01f;
    simulate(0.7);  // the kicking routines end at their next check
    const float frozen3 = health(one);
    const float frozen4 = health(fighter("fighter5"));
    const float me = health(player());
    const Vec3 dest = one.get_component<NavMeshAgent>()->destination();
    simulate(3.0);
    EXPECT_EQ(health(one), frozen3);
    EXPECT_EQ(health(fighter("fighter5")), frozen4);
    EXPECT_EQ(health(player()), me);
    EXPECT_FALSE(one.kicking());
    EXPECT_EQ(one.get_component<NavMeshAgent>()->destination(), dest);
    // A fighter given no new destination still walks on to the last one.
    lvl2playerAi& f1 = fighter("fighter1");
    NavMeshAgent* agent = f1.get_component<NavMeshAgent>();
    const Vec3 far = Vec3{-8.0f, 0.0f, -8.0f};
    ASSERT_TRUE(agent->set_destination(far));
    simulate(5.0);
    EXPECT_LT(glm::distance(f1.transform().position(), agent->destination()), 1.0f);
}

TEST_F(Duels, TheDeadPlayerIsWalkedToButNeverKicked) {
    // The player's other two attackers wait in far corners.
    for (const char* name : {"fighter2", "fighter3"}) {
        lvl2playerAi& f = fighter(name);
        f.set_enabled(false);
        place(f.game_object(), Vec3{name[7] == '2' ? 7.0f : -7.0f, 0.0f, -10.0f});
    }
    start_level();
    lvl2playerAi& f1 = fighter("fighter1");
    ASSERT_TRUE(run_until([&] { return f1.kicking(); }, 5.0));
    set_health(player(), 0.0f);
    frames(2);
    ASSERT_TRUE(player().die);
    for (int i = 0; i < 120; ++i) {
        frames(1);
        EXPECT_EQ(f1.mainplayer.get(), &player().game_object());
    }
    EXPECT_FALSE(f1.kicking());
    EXPECT_EQ(health(player()), 0.0f);
    // Pushed away, it walks back to the body.
    place(f1.game_object(), player().transform().position() + Vec3{4.0f, 0.0f, 0.0f});
    simulate(3.0);
    EXPECT_LT(glm::distance(f1.transform().position(), player().transform().position()), 1.6f);
    EXPECT_FALSE(f1.kicking());
}

TEST_F(Duels, KickingOutlivesTheEndOfTheFightButNoLongerFells) {
    start_level();
    lvl2playerAi& one = fighter("fighter4");
    lvl2playerAi& two = fighter("fighter5");
    ASSERT_TRUE(run_until([&] { return one.kicking() && two.kicking(); }, 5.0));
    set_health(player(), 0.0f);
    simulate(7.2);
    ASSERT_FALSE(player().GmRun);
    const float t = ui().t;
    ASSERT_GT(t, 0.0f);
    set_health(two, 0.05f);
    simulate(6.0);
    EXPECT_EQ(ui().t, t);  // the countdown stopped with the fight
    EXPECT_EQ(health(two), 0.0f);
    EXPECT_FALSE(two.die);
    EXPECT_TRUE(one.kicking());
    const float h3 = health(one);
    simulate(1.3);
    EXPECT_LT(health(one), h3);  // and the other kicks back
}

}  // namespace
}  // namespace pp
