#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_device.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "game/guard/Character_Gameplay_3.h"
#include "game/guard/GameManager_3.h"
#include "game/guard/PickLosers.h"
#include "game/guard/SniperController_3.h"
#include "guard_aim.h"
#include "guard_day.h"
#include "scenes/guard_day3_scene.h"

namespace pp {
namespace {

class GuardDay3 : public testing::GuardDayTest {
  protected:
    void SetUp() override { make(12, 7); }
    // Replaces the engine that SetUp() made, so pointers and references taken from the helpers
    // below before this call are no longer valid.
    void make(int crowd, std::uint64_t seed) {
        GuardDay3Options g;
        g.crowd = crowd;
        load_day(seed, "guard_day3", [g](Engine& e) { build_guard_day3_scene(e, g); });
    }
    GameManager_3& gm() { return *engine->find_object_of_type<GameManager_3>(); }
    SniperController_3& scope() { return *engine->find_object_of_type<SniperController_3>(); }
    std::vector<Character_Gameplay_3*> crowd() {
        return engine->find_objects_of_type<Character_Gameplay_3>();
    }
    int in_crowd() { return gm().pickLosers->transform().child_count(); }
    testing::Aim aim() { return testing::Aim(*engine, scope()); }
};

TEST_F(GuardDay3, TheFirstLoserComesFourToSixSecondsAfterTheTapAndCries) {
    // Eight seconds is longer than the latest first pick at 6 s, so a timer that ran before the
    // tap would show here.
    simulate(8.0);
    EXPECT_EQ(gm().LosersCount, 0);  // nothing before the tap
    tap_to_start();
    const double tap = engine->time();
    ASSERT_TRUE(run_until([&] { return gm().LosersCount > 0; }, 7.0));
    // The margin of 0.02 s is a little more than one frame of 1/60 s.
    EXPECT_GE(engine->time() - tap, 4.0 - 0.02);
    EXPECT_LE(engine->time() - tap, 6.0 + 0.02);
    engine->frame(k_dt);
    Character_Gameplay_3* loser = nullptr;
    for (auto* c : crowd()) {
        if (c->Loser)
            loser = c;
    }
    ASSERT_NE(loser, nullptr);
    EXPECT_TRUE(loser->outLine->enabled());
    EXPECT_FALSE(loser->outLine_2->enabled());
    EXPECT_EQ(loser->transform().parent(), &gm().game_object());
    EXPECT_TRUE(loser->animator->get_bool("Cry"));
    EXPECT_EQ(in_crowd(), 11);
    // The next one 7 to 11 s later, adding to those still standing.
    const double first = engine->time();
    ASSERT_TRUE(run_until([&] { return gm().LosersCount == 2; }, 11.5));
    // The clock was read one frame after the first pick, so the measured gap can be about 0.017 s
    // short; the margin of three frames covers that.
    EXPECT_GE(engine->time() - first, 7.0 - 0.05);
}

TEST_F(GuardDay3, ACrowdOfOneIsWonWhenItsLoserIsShot) {
    make(1, 3);
    tap_to_start();
    ASSERT_TRUE(run_until([&] { return gm().LosersCount == 1; }, 6.1));
    engine->frame(k_dt);
    Character_Gameplay_3& only = *crowd().front();
    EXPECT_FALSE(gm().Succes);
    aim().shoot(only.transform().position() + Vec3{0.0f, 1.4f, 0.0f});
    EXPECT_TRUE(only.Dead);
    EXPECT_EQ(only.tag(), "Player");
    EXPECT_FALSE(only.get_component<BoxCollider>()->enabled());
    EXPECT_TRUE(only.animator->get_bool("Dying"));
    EXPECT_EQ(gm().LosersCount, 0);
    engine->frame(k_dt);
    EXPECT_TRUE(gm().Succes);
    // The scope closes at once when the day is over (its routine waits for the next frame).
    engine->frame(k_dt);
    EXPECT_GE(scope().cam->field_of_view, 50.0f);
    simulate(1.6);
    EXPECT_TRUE(gm().SuccesMenu->active_self());
    // A day ends once: a hit that comes late fails nothing, and the failure panel never shows.
    gm().count_hit(false);
    simulate(2.0);
    EXPECT_FALSE(gm().Failed);
    EXPECT_TRUE(gm().SuccesMenu->active_self());
    EXPECT_FALSE(gm().FailedMenu->active_self());
}

// Winners leave the crowd in their own pose; at most WinnersCount + 1 of them (5 to 7); the day
// can be won with them standing, and a shot at one fails it.
TEST_F(GuardDay3, WinnersAreBoundedAndMustNotBeShot) {
    make(40, 11);
    tap_to_start();
    // The earliest pick is at 4 s and a winner takes at least 14 s more, so none can come before
    // 18 s.
    simulate(17.5);
    for (auto* c : crowd()) {
        EXPECT_FALSE(c->Winner);  // a winner comes 14 to 20 s after the pick that scheduled it
    }
    // Long enough to empty the crowd: with 5 winners there are 35 losers, and at the slowest pace
    // the last comes at 6 + 34 * 11 = 380 s.
    simulate(400.0);
    int winners = 0;
    Character_Gameplay_3* one = nullptr;
    for (auto* c : crowd()) {
        if (c->Winner) {
            ++winners;
            one = c;
            EXPECT_TRUE(c->outLine_2->enabled());
            EXPECT_TRUE(c->animator->get_bool("Vectory"));
            EXPECT_EQ(c->transform().parent(), &gm().game_object());
        }
    }
    EXPECT_GE(winners, 5);
    EXPECT_LE(winners, 7);
    EXPECT_EQ(in_crowd(), 0);
    // Nobody has been shot, so everyone who is not a winner still counts: 6 winners would leave
    // 34.
    EXPECT_EQ(gm().LosersCount, 40 - winners);
    EXPECT_FALSE(gm().Succes);  // losers still standing
    ASSERT_NE(one, nullptr);
    aim().shoot(one->transform().position() + Vec3{0.0f, 1.4f, 0.0f});
    EXPECT_TRUE(gm().Failed);
    EXPECT_TRUE(engine->log().contains("Failed"));
}

TEST_F(GuardDay3, TheScopeZoomsCloser) {
    tap_to_start();
    aim().hold_and_drag(Vec2{0.0f});
    // The two frames run by hold_and_drag() are enough to reach full zoom; a closed scope is
    // expected at 50 or more.
    EXPECT_FLOAT_EQ(scope().cam->field_of_view, 25.0f);
}

// A guard who waits for each loser and shoots it wins the day on every seed; the winners stand.
TEST_P(GuardDay3, ACarefulGuardWins) {
    make(12, GetParam());
    tap_to_start();
    double next_shot = 0.0;
    // Twelve losers at the slowest pace are out by 6 + 11 * 11 = 127 s, so the limit leaves ample
    // time for the shots.
    while (!gm().over() && engine->time() < 240.0) {
        Character_Gameplay_3* target = nullptr;
        for (auto* c : crowd()) {
            // A loser is a target only once it has left the crowd for the manager's object.
            if (c->Loser && !c->Dead && c->transform().parent() == &gm().game_object())
                target = c;
        }
        if (target && engine->time() >= next_shot) {
            std::vector<Vec3> others;
            for (auto* c : crowd()) {
                // Winners and those still in the crowd count as obstacles, so visible_point()
                // looks for a line that misses them; hitting a winner would fail the day.
                if (c != target && !c->Dead)
                    others.push_back(c->transform().position());
            }
            aim().shoot(testing::visible_point(scope().transform().position(), target->transform().position(),
                                               others));
            // Frames go on between shots, so new picks can arrive during the 1.1 s wait.
            next_shot = engine->time() + 1.1;
        } else {
            engine->frame(k_dt);
        }
    }
    // The loop also ends on a failure or on the time limit, and a timeout leaves Failed false, so
    // Succes has to be checked itself.
    EXPECT_TRUE(gm().Succes) << "at " << engine->time();
    EXPECT_FALSE(gm().Failed);
}

// The end of Range is excluded, which gives seeds 1 to 20. The TEST_F cases of this fixture run
// once, without a parameter, and must not call GetParam().
INSTANTIATE_TEST_SUITE_P(Seeds, GuardDay3, ::testing::Range<std::uint64_t>(1, 21),
                         [](const auto& test_case) { return "seed" + std::to_string(test_case.param); });

}  // namespace
}  // namespace pp
