/*
 * Checks that a rigid body put to sleep stays still when left alone, and that a blow from another
 * body or a force wakes it. Each test lays a ground, sets a ball on it, lets some steps pass,
 * calls sleep and then watches further steps.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

class Sleep : public PhysicsTest {
  protected:
    // A ball rolling along +z on the ground.
    Rigidbody& rolling_ball(const Vec3& at) {
        Rigidbody* rb = nullptr;
        build([&] {
            GameObject& g = engine.create_object("ball");
            g.transform().set_position(at);
            g.add_component<SphereCollider>().set_radius(0.2f);
            rb = &make_body(g, 5.0f);
        });
        rb->set_velocity(Vec3{0.0f, 0.0f, 3.0f});
        // At radius 0.2, 15 rad/s gives a surface speed of 3, equal to the forward speed, so the
        // ball rolls without slipping from the start.
        rb->set_angular_velocity(Vec3{15.0f, 0.0f, 0.0f});
        return *rb;
    }
};

TEST_F(Sleep, ABodyPutToSleepStaysStillWithNoVelocityAtAll) {
    build([&] { make_ground(); });
    Rigidbody& ball = rolling_ball(Vec3{0.0f, 0.2f, 0.0f});
    steps(30);
    ASSERT_GT(ball.velocity().z, 1.0f);
    ball.sleep();
    EXPECT_EQ(ball.velocity(), Vec3{0.0f});
    const Vec3 at = ball.position();
    for (int i = 0; i < 100; ++i) {
        steps(1);
        ASSERT_EQ(ball.velocity(), Vec3{0.0f}) << "step " << i;
        ASSERT_EQ(ball.angular_velocity(), Vec3{0.0f}) << "step " << i;
    }
    EXPECT_TRUE(ball.is_sleeping());
    // Compared exactly, so even the slightest drift over the 100 steps fails.
    EXPECT_EQ(ball.position(), at);
}

TEST_F(Sleep, AMovingBodyThatHitsASleeperWakesIt) {
    build([&] { make_ground(); });
    Rigidbody& sleeper = rolling_ball(Vec3{0.0f, 0.2f, 0.0f});
    sleeper.set_velocity(Vec3{0.0f});
    sleeper.set_angular_velocity(Vec3{0.0f});
    steps(5);
    sleeper.sleep();
    steps(5);
    Rigidbody& hitter = rolling_ball(Vec3{0.0f, 0.2f, -2.0f});
    // The surfaces are 2 - 2 * 0.2 = 1.6 apart, which 4 m/s covers in about 0.4 s, well within the
    // 60 steps.
    hitter.set_velocity(Vec3{0.0f, 0.0f, 4.0f});
    steps(60);
    EXPECT_FALSE(sleeper.is_sleeping());
    EXPECT_GT(sleeper.position().z, 0.1f);
}

TEST_F(Sleep, APushWakesASleeper) {
    build([&] { make_ground(); });
    Rigidbody& ball = rolling_ball(Vec3{0.0f, 0.2f, 0.0f});
    steps(5);
    ball.sleep();
    steps(5);
    ball.add_force(Vec3{0.0f, 0.0f, 500.0f});
    steps(1);
    // One step of 0.02 s with force 500 on mass 5 gives 500 / 5 * 0.02 = 2.
    EXPECT_NEAR(ball.velocity().z, 2.0f, 0.2f);
}

}  // namespace
}  // namespace pp::testing
