#include "marbles_fixture.h"

namespace pp {
namespace {

using testing::MarblesTest;

class MarblesCamera : public MarblesTest {
  protected:
    Vec3 offset() { return cam_start - spawner().transform().position(); }
    Vec3 cam_start{0.0f};
    void SetUp() override {
        start_level();
        cam_start = cam().transform().position();
    }
};

TEST_F(MarblesCamera, StaysPutUntilTheFirstThrowThenFollowsTheMarbleInFlight) {
    simulate(2.0);
    EXPECT_EQ(cam().transform().position(), cam_start);
    lvl5marblectr& m = last_marble();
    throw_at(k_straight);
    simulate(1.0);
    const Vec3 target = body(m).position() + offset();
    // Eased by 0.4 of the gap each physics step: close behind, not glued.
    EXPECT_LT(glm::length(cam().transform().position() - target), 2.0f);
    EXPECT_GT(cam().transform().position().z, cam_start.z + 2.0f);
}

TEST_F(MarblesCamera, ComesBackToTheThrowSpotWithTheNextMarble) {
    throw_and_wait(k_left);
    simulate(1.0);
    EXPECT_NEAR(glm::length(cam().transform().position() - cam_start), 0.0f, 1e-3f);
}

TEST_F(MarblesCamera, WithNoMarbleAndNoThrowYetItSnapsBackToWhereItStarted) {
    waiting()->set_tag("Untagged");
    cam().transform().set_position(cam_start + Vec3{3.0f, 1.0f, 2.0f});
    engine.frame(Engine::fixed_delta_time());  // one physics step: 100 × 0.02 is a full step
    EXPECT_NEAR(glm::length(cam().transform().position() - cam_start), 0.0f, 1e-5f);
    // Once following, a missing marble leaves it where it is.
    cam().followmbl = true;
    cam().transform().set_position(cam_start + Vec3{3.0f, 1.0f, 2.0f});
    engine.frame(Engine::fixed_delta_time());
    EXPECT_EQ(cam().transform().position(), cam_start + Vec3(3.0f, 1.0f, 2.0f));
}

}  // namespace
}  // namespace pp
