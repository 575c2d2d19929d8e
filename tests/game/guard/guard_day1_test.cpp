#include <cmath>
#include <map>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "guard_fixture.h"

namespace pp {
namespace {

using testing::GuardDay1Test;

Color finish_colour(GameManager& gm) {
    return gm.FinishLine->material().get_color("_Color");
}

// The light cycle runs before the start tap: the doll sings in the first frames, the green phase
// ends with losers marked, outlined and taken out of the crowd, and the racers stay put.
TEST_F(GuardDay1Test, TheLightCycleRunsBeforeTheStartTap) {
    const Vec3 first = racers().front()->transform().position();
    frames(3);
    EXPECT_TRUE(gm().GreenLight);
    EXPECT_FALSE(gm().RedLight);
    EXPECT_EQ(finish_colour(gm()), (Color{0, 1, 0, 1}));
    EXPECT_EQ(plays("enem"), 1);
    const float pitch = gm().DollSoundAS->pitch();
    ASSERT_TRUE(run_until([&] { return gm().RedLight; }, 4.1));
    // 4.2 / phase length, the phase lasting 2.5 to 4 s.
    EXPECT_GE(pitch, 1.05f - 1e-4f);
    EXPECT_LE(pitch, 1.68f + 1e-4f);
    EXPECT_NEAR(4.2f / pitch, static_cast<float>(engine.time()), 0.05f);
    EXPECT_EQ(finish_colour(gm()), (Color{1, 0, 0, 1}));
    const auto losers = marked();
    EXPECT_GE(losers.size(), 2u);
    EXPECT_LE(losers.size(), 4u);
    EXPECT_EQ(gm().LosersCount, static_cast<int>(losers.size()));
    EXPECT_EQ(gm().LosersTotal->text, std::to_string(losers.size()));
    for (auto* l : losers) {
        EXPECT_TRUE(l->outline->enabled());
        EXPECT_EQ(l->transform().parent(), gm().eliminatedTarget.get());
    }
    EXPECT_EQ(gm().CharactersParent->transform().child_count(), 36 - static_cast<int>(losers.size()));
    EXPECT_TRUE(shown(gm().RemainingWindow));
    EXPECT_FALSE(gm().Day->game_object().active_self());
    simulate(5.0);
    // Red has no timer: it waits for its losers. Nobody moved before the tap.
    EXPECT_TRUE(gm().RedLight);
    EXPECT_EQ(racers().front()->transform().position(), first);
}

// A crowd of more than ten gives 2 to 4 losers, one of ten or fewer 2 or 3; never more than the
// crowd holds.
class LosersPerRedLight : public GuardDay1Test,
                          public ::testing::WithParamInterface<std::pair<int, std::uint64_t>> {
  protected:
    LosersPerRedLight() : GuardDay1Test(GetParam().first, GetParam().second) {}
};

TEST_P(LosersPerRedLight, FollowTheCrowdSize) {
    const int crowd = GetParam().first;
    ASSERT_TRUE(run_until([&] { return gm().RedLight && gm().LosersCount > 0; }, 5.0));
    const int picked = gm().LosersCount;
    if (crowd > 10) {
        EXPECT_GE(picked, 2);
        EXPECT_LE(picked, 4);
    } else if (crowd >= 3) {
        EXPECT_GE(picked, 2);
        EXPECT_LE(picked, 3);
    } else {
        EXPECT_EQ(picked, crowd);
    }
    EXPECT_EQ(gm().LosersTotal->text, std::to_string(picked));
    EXPECT_EQ(gm().CharactersParent->transform().child_count(), crowd - picked);
}

std::vector<std::pair<int, std::uint64_t>> crowd_cases() {
    std::vector<std::pair<int, std::uint64_t>> v;
    for (int crowd : {11, 10, 1, 2}) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            v.emplace_back(crowd, seed);
        }
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Crowds, LosersPerRedLight, ::testing::ValuesIn(crowd_cases()),
                         [](const auto& test_case) {
                             return "crowd" + std::to_string(test_case.param.first) + "_seed" +
                                    std::to_string(test_case.param.second);
                         });

// Over many red lights each count of the allowed range turns up, and no other.
TEST(GuardLosers, EveryCountOfTheRangeTurnsUp) {
    std::map<int, int> seen_large, seen_small;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        for (int crowd : {11, 10}) {
            EngineOptions o;
            o.seed = seed;
            Engine e(o);
            GuardDay1Options g;
            g.racers = crowd;
            e.scene_list().add("guard_day1", [g](Engine& en) { build_guard_day1_scene(en, g); });
            e.load_scene_now(0);
            for (int i = 0; i < 300 && !(e.find_object_of_type<GameManager>()->LosersCount > 0); ++i) {
                e.frame(1.0 / 60.0);
            }
            (crowd == 11 ? seen_large : seen_small)[e.find_object_of_type<GameManager>()->LosersCount]++;
        }
    }
    EXPECT_EQ(seen_large.size(), 3u);
    EXPECT_EQ(seen_large.begin()->first, 2);
    EXPECT_EQ(seen_large.rbegin()->first, 4);
    EXPECT_EQ(seen_small.size(), 2u);
    EXPECT_EQ(seen_small.begin()->first, 2);
    EXPECT_EQ(seen_small.rbegin()->first, 3);
}

TEST_F(GuardDay1Test, RacersRunOnGreenAndStandOnRedInAPoseOfTheirOwn) {
    press("TapToStart");
    EXPECT_TRUE(gm().GameStart);
    EXPECT_TRUE(gm().DollHead->get_component<Animator>()->enabled());
    // Shoot the marked ones away by hand so that a green phase follows. Twice: the phase timed
    // before the tap and the tap's own may both end in red, and the green measured is one alone.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run_until([&] { return gm().RedLight && gm().LosersCount > 0; }, 5.0));
        for (auto* l : marked()) {
            l->Dead = true;
            l->game_object().set_tag("Player");
            --gm().LosersCount;
        }
    }
    ASSERT_TRUE(run_until([&] { return gm().GreenLight; }, 1.0));
    CharactesrController* r = unmarked_in_crowd();
    ASSERT_NE(r, nullptr);
    const Vec3 a = r->transform().position();
    frames(30);
    const Vec3 b = r->transform().position();
    EXPECT_NEAR(a.z - b.z, r->speed * 0.5f, 0.05f);  // along its own forward, −z
    EXPECT_TRUE(r->animator->get_bool("Run"));
    ASSERT_TRUE(run_until([&] { return gm().RedLight; }, 4.1));
    frames(2);
    CharactesrController* still = unmarked_in_crowd();
    const Vec3 c = still->transform().position();
    const OverridePtr pose = still->animator->override_set();
    frames(60);
    EXPECT_EQ(still->transform().position(), c);
    EXPECT_TRUE(still->animator->get_bool("Idle"));
    EXPECT_FALSE(still->animator->get_bool("Run"));
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(still->animator->override_set(), pose);  // one pose through the phase
}

// A loser runs 0.3 to 0.5 s into the red light, then stops under the doll's laser.
TEST_F(GuardDay1Test, ALoserRunsAMomentThenStopsUnderTheLaser) {
    press("TapToStart");
    ASSERT_TRUE(run_until([&] { return gm().RedLight && gm().LosersCount > 0; }, 5.0));
    CharactesrController* l = marked().front();
    const float z0 = l->transform().position().z;
    simulate(0.7);
    const float ran = z0 - l->transform().position().z;
    EXPECT_GE(ran, l->speed * 0.3f - 0.1f);
    EXPECT_LE(ran, l->speed * 0.5f + 0.1f);
    const Vec3 stopped = l->transform().position();
    simulate(1.0);
    EXPECT_EQ(l->transform().position(), stopped);
    ASSERT_TRUE(l->Leaser->enabled());
    const Vec3 p0 = l->Leaser->get_position(0);
    EXPECT_NEAR(p0.y, stopped.y + 5.0f, 1e-4f);
    EXPECT_NEAR(p0.z, stopped.z, 1e-4f);
    EXPECT_EQ(l->Leaser->get_position(1), gm().DollHead->transform().position());
    EXPECT_TRUE(l->animator->get_bool("Idle"));
}

// A racer over the line walks on to z = −75 at 25 units a second and stops there; a loser at the
// line stays, still a racer to be shot.
TEST_F(GuardDay1Test, TheFinishLine) {
    press("TapToStart");
    CharactesrController* winner = unmarked_in_crowd();
    Vec3 p = winner->transform().position();
    winner->transform().set_position(Vec3{p.x, p.y, -39.5f});
    ASSERT_TRUE(run_until([&] { return winner->Finish; }, 10.0));
    EXPECT_EQ(winner->tag(), "Player");
    EXPECT_EQ(winner->transform().parent(), gm().eliminatedTarget.get());
    EXPECT_TRUE(winner->animator->get_bool("Vectory"));
    const float z = winner->transform().position().z;
    frames(30);
    EXPECT_NEAR(winner->transform().position().z, std::max(-75.0f, z - 12.5f), 0.05f);
    simulate(2.0);
    EXPECT_FLOAT_EQ(winner->transform().position().z, -75.0f);

    ASSERT_TRUE(run_until([&] { return gm().RedLight && gm().LosersCount > 0; }, 5.0));
    CharactesrController* loser = marked().front();
    p = loser->transform().position();
    loser->transform().set_position(Vec3{p.x, p.y, -39.6f});
    ASSERT_TRUE(run_until([&] { return loser->Finish; }, 1.0));
    const Vec3 at_line = loser->transform().position();
    simulate(2.0);
    EXPECT_EQ(loser->tag(), "Racer");
    EXPECT_EQ(loser->transform().position(), at_line);
    EXPECT_TRUE(loser->animator->get_bool("Idle"));
    EXPECT_FALSE(gm().Succes);
}

TEST_F(GuardDay1Test, TheDayLabelNamesTheDayOfThreeAndTheRoundIsTheStoredDayPlusOne) {
    EXPECT_EQ(gm().Day->text, "Day 1 of 3");
    engine.settings().set_int("Day", 4);
    engine.load_scene_now(1);
    frames(1);
    EXPECT_EQ(gm().Day->text, "Day 1 of 3 \u00b7 round 5");
}

// The day is won when the crowd is empty and nobody is a racer any more; the panel comes 1.5 s
// later with the loser panel hidden.
TEST_F(GuardDay1Test, SuccessShowsItsPanelAfterASecondAndAHalf) {
    press("TapToStart");
    for (auto* r : racers()) {
        r->transform().set_parent(gm().eliminatedTarget.get());
        r->game_object().set_tag("Player");
        r->Dead = true;
    }
    frames(1);
    EXPECT_TRUE(gm().Succes);
    EXPECT_FALSE(shown(gm().RemainingWindow));
    simulate(1.45);
    EXPECT_FALSE(shown(gm().SuccesMenu));
    simulate(0.1);
    EXPECT_TRUE(shown(gm().SuccesMenu));
    EXPECT_FALSE(shown(gm().FailedMenu));
}

struct DayEnd {
    const char* name;
    bool fail_first;
};

class GuardDay1Ends : public GuardDay1Test, public ::testing::WithParamInterface<DayEnd> {};

// A day ends once: a hit that comes after the success fails nothing, and an empty field after a
// failure is no success; one panel shows, and it stays the only one.
TEST_P(GuardDay1Ends, OnceAndWithOnePanel) {
    press("TapToStart");
    const auto clear_field = [&] {
        for (auto* r : racers()) {
            r->transform().set_parent(gm().eliminatedTarget.get());
            r->game_object().set_tag("Player");
            r->Dead = true;
        }
        frames(1);
    };
    if (GetParam().fail_first) {
        gm().count_hit(false);
        frames(1);
        clear_field();
    } else {
        clear_field();
        gm().count_hit(false);
        frames(1);
    }
    EXPECT_NE(gm().Succes, gm().Failed);
    EXPECT_EQ(gm().Failed, GetParam().fail_first);
    simulate(3.0);
    EXPECT_EQ(shown(gm().FailedMenu), GetParam().fail_first);
    EXPECT_EQ(shown(gm().SuccesMenu), !GetParam().fail_first);
}

INSTANTIATE_TEST_SUITE_P(Order, GuardDay1Ends,
                         ::testing::Values(DayEnd{"SuccessThenALateHit", false},
                                           DayEnd{"FailureThenAnEmptyField", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
