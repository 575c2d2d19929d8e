#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "game/guard/GameManager_2.h"
#include "game/guard/Jumping.h"
#include "game/guard/RacerController.h"
#include "game/guard/RandomGlass.h"
#include "game/guard/SniperGameplay_2.h"
#include "guard_aim.h"
#include "guard_day.h"
#include "scenes/guard_day2_scene.h"

namespace pp {
namespace {

class GuardDay2 : public testing::GuardDayTest {
  protected:
    void SetUp() override { make(8, 6, 1); }
    void make(int racers, int steps, std::uint64_t seed) {
        GuardDay2Options g;
        g.racers = racers;
        g.steps = steps;
        load_day(seed, "guard_day2", [g](Engine& e) { build_guard_day2_scene(e, g); });
    }
    GameManager_2& gm() { return *engine->find_object_of_type<GameManager_2>(); }
    SniperGameplay_2& scope() { return *engine->find_object_of_type<SniperGameplay_2>(); }
    std::vector<RacerController*> racers() { return engine->find_objects_of_type<RacerController>(); }
    RacerController* standing_loser() {
        for (auto* r : racers()) {
            if (r->Loser && !r->Dead)
                return r;
        }
        return nullptr;
    }
    RandomGlass& step(int i) { return *gm().StepsParent->transform().child(i)->get_component<RandomGlass>(); }
    testing::Aim aim() { return testing::Aim(*engine, scope()); }
    void shoot(RacerController& r) { aim().shoot(r.transform().position() + Vec3{0.0f, 1.2f, 0.0f}); }
};

TEST_F(GuardDay2, TheLaunchFiguresOfTheArcs) {
    GameObject& from = engine->create_object("from");
    from.transform().set_position(Vec3{0.0f, 12.0f, 0.0f});
    auto& body = from.add_component<Rigidbody>();
    GameObject& to = engine->create_object("to");
    to.transform().set_position(Vec3{3.0f, 12.0f, 4.0f});
    auto& j = from.add_component<Jumping>();
    j.ball = body;
    j.target = to;
    const LaunchData high = j.CalculateLaunchData();
    EXPECT_NEAR(high.initialVelocity.y, 30.0f, 1e-4f);
    EXPECT_NEAR(high.timeToTarget, 2.0f * std::sqrt(50.0f / 18.0f), 1e-4f);  // ≈ 3.33 s
    EXPECT_NEAR(high.initialVelocity.x * high.timeToTarget, 3.0f, 1e-4f);
    EXPECT_NEAR(high.initialVelocity.z * high.timeToTarget, 4.0f, 1e-4f);
    j.h = 6.0f;
    EXPECT_NEAR(j.CalculateLaunchData().initialVelocity.y, std::sqrt(216.0f), 1e-4f);  // ≈ 14.7
    j.Launch();
    EXPECT_EQ(Physics::gravity(), (Vec3{0.0f, -18.0f, 0.0f}));
    EXPECT_TRUE(body.use_gravity());
    EXPECT_NEAR(body.velocity().y, std::sqrt(216.0f), 1e-3f);
    // The debug arc: 30 segments from the body to the target.
    j.DrawPath();
    const auto& lines = engine->system<DebugLines>().segments();
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front().from, from.transform().position());
    EXPECT_NEAR(distance(lines.back().to, to.transform().position()), 0.0f, 1e-3f);
    EXPECT_EQ(lines.front().color, (Color{0, 1, 0, 1}));
}

// The right glass of every step glows green from the start tap for a second, then turns back.
TEST_F(GuardDay2, TheGreenHintComesOnlyAfterTheTapForOneSecond) {
    simulate(2.0);
    auto colour = [&](int i) {
        return step(i).rightGlass->get_component<MeshRenderer>()->material().get_color("_Color");
    };
    const Color before = colour(0);
    EXPECT_NE(before, (Color{0, 1, 0, 1}));
    tap_to_start();
    engine->frame(k_dt);  // the steps see the start on their next frame
    EXPECT_EQ(colour(0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(colour(5), (Color{0, 1, 0, 1}));
    simulate(0.9);
    EXPECT_EQ(colour(3), (Color{0, 1, 0, 1}));
    simulate(0.15);
    // Back to the look of the step's first glass, at alpha 120 of 255 (white when the first glass is
    // the right one itself, as it was just made white).
    const Color after = colour(3);
    const bool first_is_right = step(3).rightGlass.get() == step(3).transform().child(0);
    EXPECT_NEAR(after.a, 120.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(after.r, first_is_right ? 1.0f : std::round(before.r * 255.0f) / 255.0f, 1e-6f);
    simulate(2.0);
    EXPECT_NE(colour(3), (Color{0, 1, 0, 1}));
}

// Landing on a wrong glass makes a loser that holds every next jump; shot, it falls through the
// glass it broke; a step makes one loser at most.
TEST_F(GuardDay2, ALoserHoldsTheJumpsUntilItIsShotAndThenFallsThroughItsGlass) {
    for (std::uint64_t seed = 1; seed < 40 && !standing_loser(); ++seed) {
        make(8, 6, seed);
        tap_to_start();
        run_until([&] { return standing_loser() != nullptr || gm().Succes; }, 60.0);
    }
    RacerController* l = standing_loser();
    ASSERT_NE(l, nullptr);
    const int at_step = l->StepIndex;
    EXPECT_TRUE(l->outline->enabled());
    EXPECT_EQ(gm().LosersCount, 1);
    EXPECT_EQ(step(at_step).transform().child_count(), 1);  // the wrong glass left the step
    const std::vector<Vec3> before = [&] {
        std::vector<Vec3> v;
        for (auto* r : racers())
            v.push_back(r->transform().position());
        return v;
    }();
    simulate(3.0);
    for (std::size_t i = 0; i < racers().size(); ++i) {
        EXPECT_EQ(racers()[i]->transform().position(), before[i]) << "nobody jumps while a loser stands";
    }
    const float y = l->transform().position().y;
    shoot(*l);
    EXPECT_TRUE(l->Dead);
    EXPECT_EQ(gm().LosersCount, 0);
    EXPECT_FALSE(gm().Failed);
    EXPECT_EQ(l->tag(), "Player");
    EXPECT_FALSE(l->rb->is_kinematic());
    EXPECT_TRUE(l->BodeyCol->enabled());
    EXPECT_FALSE(l->get_component<BoxCollider>()->enabled());
    simulate(1.5);
    EXPECT_LT(l->transform().position().y, y - 5.0f);  // through the broken glass
}

TEST_F(GuardDay2, AShotAtAJumperWhoIsNoLoserFailsTheDay) {
    // A seed whose first jumper lands on the right glass and waits there for its next jump.
    RacerController* first = nullptr;
    for (std::uint64_t seed = 1; seed < 40 && !first; ++seed) {
        make(8, 6, seed);
        tap_to_start();
        RacerController& r = *racers().front();
        run_until([&] { return r.rb->is_kinematic(); }, 8.0);
        if (!r.Loser) {
            first = &r;
        }
    }
    ASSERT_NE(first, nullptr);
    shoot(*first);
    EXPECT_TRUE(first->Dead);
    EXPECT_TRUE(gm().Failed);
    EXPECT_TRUE(engine->log().contains("Failed"));
    simulate(1.6);
    EXPECT_TRUE(gm().FailedMenu->active_self());
}

// The last jump tops out at 6 and lands on the finish; the day is won, and later landings cheer.
TEST_F(GuardDay2, TheLastJumpIsLowAndWinsTheDay) {
    make(2, 2, 3);
    tap_to_start();
    double limit = 0.0;
    while (!gm().Succes && limit < 60.0) {
        if (RacerController* l = standing_loser()) {
            shoot(*l);
        }
        simulate(0.5);
        limit += 0.5;
    }
    ASSERT_TRUE(gm().Succes);
    RacerController* winner = nullptr;
    for (auto* r : racers()) {
        if (!r->Dead && r->launcher->h == 6.0f)
            winner = r;
    }
    ASSERT_NE(winner, nullptr);
    EXPECT_TRUE(winner->animator->get_bool("Vectory"));
    EXPECT_TRUE(winner->rb->is_kinematic());
    EXPECT_NEAR(winner->transform().position().z, gm().finalPos->transform().position().z, 0.3f);
    simulate(1.6);
    EXPECT_TRUE(gm().SuccesMenu->active_self());
    // Over: the scope does not open any more.
    aim().hold_and_drag(Vec2{0.0f});
    EXPECT_GE(scope().cam->field_of_view, 50.0f);
}

// A day failed while the winner is in the air stays failed when it lands on the finish.
TEST_F(GuardDay2, ADayFailedDuringTheLastJumpIsNotWonByItsLanding) {
    make(2, 2, 3);
    tap_to_start();
    RacerController* flying = nullptr;
    while (!flying && !gm().over() && engine->time() < 60.0) {
        if (RacerController* l = standing_loser()) {
            shoot(*l);
        }
        simulate(k_dt);
        for (auto* r : racers()) {
            if (!r->Dead && r->launcher->h == 6.0f && !r->rb->is_kinematic())
                flying = r;
        }
    }
    ASSERT_NE(flying, nullptr);
    gm().count_hit(false);  // as a shot at anyone but a loser does
    ASSERT_TRUE(run_until([&] { return flying->rb->is_kinematic(); }, 5.0));
    EXPECT_FALSE(gm().Succes);
    simulate(1.6);
    EXPECT_TRUE(gm().FailedMenu->active_self());
    EXPECT_FALSE(gm().SuccesMenu->active_self());
}

// A guard who shoots each loser once it stands there and nobody is in the air, who could cross
// the line of fire, wins the day on every seed.
TEST_P(GuardDay2, ACarefulGuardWins) {
    make(8, 6, GetParam());
    tap_to_start();
    auto someone_flying = [&] {
        for (auto* r : racers()) {
            if (r->game_object().active_in_hierarchy() && !r->Dead && !r->Loser && !r->rb->is_kinematic() &&
                r->transform().position().y > 12.05f)
                return true;
        }
        return false;
    };
    while (!gm().over() && engine->time() < 120.0) {
        RacerController* l = standing_loser();
        if (l && l->rb->is_kinematic() && !someone_flying()) {
            std::vector<Vec3> others;
            for (auto* r : racers()) {
                if (r != l && r->game_object().active_in_hierarchy() && !r->Dead)
                    others.push_back(r->transform().position());
            }
            aim().shoot(
                testing::visible_point(scope().transform().position(), l->transform().position(), others));
            simulate(1.1);
        } else {
            engine->frame(k_dt);
        }
    }
    EXPECT_TRUE(gm().Succes) << "at " << engine->time();
    EXPECT_FALSE(gm().Failed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GuardDay2, ::testing::Range<std::uint64_t>(1, 21),
                         [](const auto& test_case) { return "seed" + std::to_string(test_case.param); });

}  // namespace
}  // namespace pp
