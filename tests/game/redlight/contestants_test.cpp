#include <cmath>
#include <map>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "redlight_fixture.h"

namespace pp {
namespace {

using testing::RedLightTest;

class Contestants : public RedLightTest {
  protected:
    explicit Contestants(int count = 12, std::uint64_t seed = 7) : RedLightTest(count, seed) {}
    std::vector<aiplayer*> crowd() { return engine.find_objects_of_type<aiplayer>(); }
    static bool lit(aiplayer* a) { return a->get_component<Outline>()->enabled(); }
    static bool shot(aiplayer* a) { return a->get_component<BoxCollider>()->is_trigger(); }
};

class CrowdOfThreeHundred : public Contestants {
  protected:
    CrowdOfThreeHundred() : Contestants(300, 12) {}
};

// Each red phase, every contestant still in the game draws once: one in three is shot. Pooled
// over three phases (about 630 draws) the rate is within 0.045 of a third; a rule of one in two
// or one in four lands far outside.
TEST_F(CrowdOfThreeHundred, AboutOneInThreeIsShotAtEachRedLight) {
    start_level();
    int alive = 300;
    int draws = 0;
    int doomed = 0;
    for (int phase = 0; phase < 3; ++phase) {
        ASSERT_TRUE(run_until([&] { return doll().animcor; }, 12.0));
        const int before = shots();
        ASSERT_TRUE(run_until([&] { return !doll().animcor; }, 10.0));
        const int in_phase = shots() - before;
        draws += alive;
        doomed += in_phase;
        alive -= in_phase;
        EXPECT_GT(in_phase, 0) << "phase " << phase;
    }
    const double rate = static_cast<double>(doomed) / draws;
    EXPECT_NEAR(rate, 1.0 / 3.0, 0.045) << doomed << " of " << draws;
}

TEST_F(Contestants, RunOnGreenFreezeOnRedAndRunAgainAtTheSpeedDrawnLast) {
    start_level();
    aiplayer* one = crowd().front();
    const float z0 = one->transform().position().z;
    simulate(1.0);
    const float z1 = one->transform().position().z;
    EXPECT_GT(z1 - z0, 2.7f);  // 2.8 to 3.4 units per second
    EXPECT_LT(z1 - z0, 3.5f);
    ASSERT_TRUE(run_until([&] { return doll().animcor; }, 10.0));
    // Survivors stand still through red: find one whose draw spared it.
    simulate(2.5);
    aiplayer* survivor = nullptr;
    for (aiplayer* a : crowd()) {
        if (!lit(a) && !shot(a))
            survivor = a;
    }
    ASSERT_NE(survivor, nullptr);
    EXPECT_FLOAT_EQ(survivor->get_component<Animator>()->speed, 0.0f);
    // The speed is drawn again in every red frame, from 3 to 4. The doll ends the red phase in its
    // update, before the contestants' own, so the frame that turns green already moves them.
    float last_draw = 0.0f;
    Vec3 frozen{0.0f};
    std::vector<float> draws;
    ASSERT_TRUE(run_until(
        [&] {
            if (doll().animcor) {
                last_draw = survivor->speed;
                frozen = survivor->transform().position();
                draws.push_back(last_draw);
            }
            return !doll().animcor;
        },
        10.0));
    EXPECT_GE(last_draw, 3.0f);
    EXPECT_LE(last_draw, 4.0f);
    ASSERT_GT(draws.size(), 10u);
    EXPECT_NE(draws[draws.size() - 2], draws.back());  // drawn anew, not kept
    EXPECT_NEAR(survivor->transform().position().z - frozen.z, last_draw * static_cast<float>(k_dt), 1e-4f);
    EXPECT_FLOAT_EQ(survivor->speed, last_draw);
}

TEST_F(Contestants, AtTheTimeOutEveryoneStillInTheGameIsShotWithinOnePointThreeToTwoPointTwoSeconds) {
    start_level();
    simulate(1.0);
    const int in_game = static_cast<int>(crowd().size());
    // Time runs out during the first green phase.
    ui().t = 0.001f;
    frames(1);
    const double out_at = engine.unscaled_time();
    simulate(0.2);
    int lit_first = 0;
    for (aiplayer* a : crowd())
        lit_first += lit(a);
    ASSERT_TRUE(run_until([&] { return shots() >= in_game + 1; }, 3.0));  // and the runner
    simulate(0.5);
    EXPECT_EQ(shots(), in_game + 1);
    for (const char* fire : {"fire1", "fire2"}) {
        for (const auto& p : starts(fire)) {
            const double after = p.time - out_at;
            // The runner is shot 0.5 s after the time-out; contestants 1.3 to 2.2 s after it.
            if (std::abs(after - 0.5) > 2 * k_dt) {
                EXPECT_GE(after, 1.3 - 2 * k_dt);
                EXPECT_LE(after, 2.2 + 2 * k_dt);
            }
        }
    }
    // Only those whose draw was 2 lit up first: about a third, not all.
    EXPECT_GT(lit_first, 0);
    EXPECT_LT(lit_first, in_game);
    // The fallen are removed 7 s after they fell.
    simulate(7.5);
    EXPECT_TRUE(crowd().empty());
}

TEST_F(Contestants, OneThatReachedTheFinishTurnsRoundIdlesAndIsNeverShot) {
    start_level();
    aiplayer* winner = crowd().front();
    winner->transform().set_position(Vec3{3.0f, 0.0f, 26.8f});
    ASSERT_TRUE(
        run_until([&] { return std::abs(winner->transform().euler_angles().y - 180.0f) < 0.01f; }, 2.0));
    EXPECT_EQ(winner->get_component<Animator>()->current_state(), "idle2");
    // It stops where the line pushed it back to.
    simulate(0.5);
    const Vec3 at = winner->transform().position();
    simulate(1.0);
    EXPECT_NEAR(glm::length(winner->transform().position() - at), 0.0f, 1e-3f);
    ui().t = 0.0f;
    simulate(3.0);
    EXPECT_FALSE(lit(winner));
    EXPECT_FALSE(shot(winner));
    EXPECT_NE(std::find(crowd().begin(), crowd().end(), winner), crowd().end());
}

TEST_F(Contestants, StopAdvancingWhereTheyAreWhenTheRunnerIsOut) {
    start_level();
    simulate(1.0);
    runner().GmRun = false;
    std::map<aiplayer*, Vec3> where;
    for (aiplayer* a : crowd())
        where[a] = a->transform().position();
    simulate(2.0);
    for (aiplayer* a : crowd()) {
        EXPECT_EQ(a->transform().position(), where[a]);
        EXPECT_EQ(a->get_component<Animator>()->current_state(), "run");  // the animation is not changed
    }
}

}  // namespace
}  // namespace pp
