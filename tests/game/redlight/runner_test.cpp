/*
 * Steers the runner through the level with a simulated joystick and checks its speed, the field's
 * limits, the catch in red, the time-out, the win and the camera that follows it. Most tests start
 * the level, set the stick, advance simulated time and then read the state of the runner, the doll
 * and the UI. Delays are tested by looking shortly before and shortly after the moment they should
 * end.
 */
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/lighting.h"
#include "game/redlight/camfollow.h"
#include "redlight_fixture.h"

namespace pp {
namespace {

using testing::RedLightTest;

// The runner alone (no contestants), so only its own shot makes a sound.
class Runner : public RedLightTest {
  protected:
    Runner() : RedLightTest(0) {}
    Vec3 position() { return runner().transform().position(); }
    bool outlined() { return runner().get_component<Outline>()->enabled(); }
    // Must return void, because ASSERT_TRUE leaves the function it stands in with a plain return.
    void wait_for_red() {
        ASSERT_TRUE(run_until([&] { return doll().animcor; }, 12.0));
    }
};

TEST_F(Runner, RunsWithTheJoystickAndStandsStillWhenItIsReleased) {
    start_level();
    const Vec3 start = position();
    stick(0.0f, 1.0f);
    simulate(1.0);
    // 200 × 0.02 = 4 m/s forward.
    EXPECT_NEAR(position().z - start.z, 4.0f, 0.15f);
    EXPECT_NEAR(position().x, start.x, 1e-3f);
    EXPECT_EQ(runner().get_component<Animator>()->current_state(), "run");
    stick(0.0f, 0.0f);
    frames(3);
    const Vec3 stopped = position();
    // Velocity is compared exactly and in each frame, so that even a brief drift shows up;
    // comparing positions alone could miss a move there and back.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_EQ(runner().thisRigidbody->velocity(), Vec3(0.0f)) << "frame " << i;
    }
    EXPECT_EQ(position(), stopped);
    EXPECT_FLOAT_EQ(runner().get_component<Animator>()->speed, 0.0f);
}

TEST_F(Runner, NeverLeavesTheFieldsRectangle) {
    start_level();
    // Each row starts near one edge and pushes outwards. At 4 m/s, 45 frames (0.75 s) would carry
    // an unclamped runner about 3 m. The four rows take 3 s together, which fits in the first
    // green phase of 5 s, so holding the stick is not a catch.
    const struct {
        Vec3 from;
        Vec2 push;
    } edges[] = {{{10.5f, 0.0f, 0.0f}, {1.0f, 0.0f}},
                 {{-10.5f, 0.0f, 0.0f}, {-1.0f, 0.2f}},
                 {{0.0f, 0.0f, -33.5f}, {0.0f, -1.0f}},
                 {{0.0f, 0.0f, 33.5f}, {0.3f, 1.0f}}};
    for (const auto& edge : edges) {
        runner().transform().set_position(edge.from);
        stick(edge.push.x, edge.push.y);
        for (int i = 0; i < 45; ++i) {
            frames(1);
            // Clamped at the start of each step: at most one step's travel past the edge.
            ASSERT_LE(std::abs(position().x), runner().maxX + 0.1f) << "frame " << i;
            ASSERT_LE(std::abs(position().z), runner().maxZ + 0.1f) << "frame " << i;
        }
    }
    // With the stick released no new travel is added after the clamp, so the limit must now hold
    // without the 0.1 allowance.
    stick(0.0f, 0.0f);
    frames(2);
    EXPECT_LE(std::abs(position().z), runner().maxZ);
    EXPECT_FALSE(runner().die);
}

TEST_F(Runner, StandingStillThroughRedIsSafe) {
    start_level();
    wait_for_red();
    // Waiting for green in between makes the next wait_for_red find a second red phase instead of
    // the same one.
    ASSERT_TRUE(run_until([&] { return !doll().animcor; }, 10.0));
    wait_for_red();
    ASSERT_TRUE(run_until([&] { return !doll().animcor; }, 10.0));
    EXPECT_FALSE(runner().die);
    EXPECT_EQ(shots(), 0);
}

TEST_F(Runner, TheTiniestDeflectionDuringRedIsACatchThenHalfASecondOfRunningThenTheShot) {
    start_level();
    wait_for_red();
    simulate(0.5);
    // Any deflection counts as moving, however small, so one frame of 0.001 is enough for the
    // catch.
    stick(0.0f, 0.001f);
    frames(1);
    EXPECT_TRUE(runner().die);
    EXPECT_TRUE(outlined());
    EXPECT_FALSE(runner().chwya);
    // Still steered for half a second after the catch.
    stick(0.0f, 1.0f);
    const Vec3 caught_at = position();
    // At 4 m/s, 0.45 s covers about 1.8 m, hence the bound of 1.5. The next 0.1 s passes the half
    // second, so the shot falls between the two checks.
    simulate(0.45);
    EXPECT_GT(position().z - caught_at.z, 1.5f);
    EXPECT_EQ(shots(), 0);
    simulate(0.1);
    EXPECT_TRUE(runner().chwya);
    EXPECT_TRUE(runner().get_component<BoxCollider>()->is_trigger());
    EXPECT_EQ(shots(), 1);
    simulate(0.1);
    EXPECT_EQ(starts("hit2").size(), 1u);
    EXPECT_EQ(starts("lose").size(), 1u);
    EXPECT_FALSE(outlined());
    EXPECT_FALSE(runner().GmRun);
    EXPECT_FALSE(ui().startcount);
    // Only the first three letters are compared, so any state whose name begins with "die" passes.
    EXPECT_EQ(runner().get_component<Animator>()->current_state().substr(0, 3), "die");
    // The blood is a child of the runner at (0, 1.3, 0).
    GameObject* blood = nullptr;
    for (GameObject* child : runner().transform().children()) {
        if (child->name() == "bloodeefect")
            blood = child;
    }
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->transform().local_position(), (Vec3{0.0f, 1.3f, 0.0f}));
    // Once shot the runner comes to a stop, whatever the joystick says.
    simulate(1.0);
    const Vec3 shot_at = position();
    simulate(1.0);
    EXPECT_NEAR(glm::length(position() - shot_at), 0.0f, 1e-3f);
    // The lose panel 5.6 s after the catch.
    EXPECT_FALSE(shown(ui().losepanel));
    // So far 2.65 s have passed since the catch (0.45 + 0.1 + 0.1 + 1 + 1). This step brings it to
    // 5.55 s and the next to 5.65 s, on either side of 5.6 s.
    simulate(2.9);
    EXPECT_FALSE(shown(ui().losepanel));
    simulate(0.1);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_TRUE(shown(runner().looseObj));
    EXPECT_FALSE(shown(ui().gameplaypanel));
}

TEST_F(Runner, AtTheTimeOutARunnerStandingStillIsShot) {
    start_level();
    // The stick is never touched, so the red phases on the way leave the runner alone and only the
    // time-out can set die. The 70 s is just an upper limit for the wait.
    ASSERT_TRUE(run_until([&] { return ui().t <= 0.0f; }, 70.0));
    EXPECT_TRUE(runner().die);
    simulate(0.65);
    EXPECT_EQ(shots(), 1);
    // The countdown stopped with the shot; its label stays at 0.
    EXPECT_FALSE(ui().startcount);
    EXPECT_EQ(ui().timershow->text, "0");
}

TEST_F(Runner, TouchingTheFinishWinsAndTheWinPanelFollowsSevenSecondsLater) {
    start_level();
    // Put the runner a step before the line and run into it.
    runner().transform().set_position(Vec3{0.0f, 0.0f, 26.5f});
    stick(0.0f, 1.0f);
    // The 2 s limit keeps the win inside the first green phase, before a red light could catch the
    // moving runner.
    ASSERT_TRUE(run_until([&] { return runner().win; }, 2.0));
    const double won_at = engine.unscaled_time();
    EXPECT_FALSE(runner().GmRun);
    EXPECT_FALSE(ui().startcount);
    EXPECT_EQ(starts("win").size(), 1u);
    EXPECT_TRUE(shown(ui().wineffet));
    EXPECT_NEAR(runner().transform().euler_angles().y, 180.0f, 0.01f);
    EXPECT_EQ(runner().get_component<Animator>()->current_state(), "win");
    ASSERT_TRUE(run_until([&] { return shown(ui().winpanel); }, 8.0));
    EXPECT_NEAR(engine.unscaled_time() - won_at, 7.0, 2 * k_dt);
    // A runner who has won is not shot at the time-out.
    ui().t = 0.0f;
    simulate(1.0);
    EXPECT_FALSE(runner().die);
    EXPECT_EQ(shots(), 0);
}

TEST_F(Runner, TheCameraTrailsTheRunnerAtItsStartingOffset) {
    GameObject* cam = engine.find_by_name("camfollow");
    ASSERT_NE(cam, nullptr);
    // Measured before the level starts, while the runner and the camera are still at their
    // starting places.
    const Vec3 offset = cam->transform().position() - position();
    start_level();
    stick(0.0f, 1.0f);
    simulate(5.0);
    stick(0.0f, 0.0f);
    // The camera lags behind a moving runner, so it gets 3 s to catch up before the offset is
    // compared.
    simulate(3.0);
    EXPECT_NEAR(glm::length(cam->transform().position() - (position() + offset)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace pp
