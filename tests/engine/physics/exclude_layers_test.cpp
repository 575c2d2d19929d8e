#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

// A body that excludes a layer passes through everything on it, both ways, while the rest of the
// world still touches it as before.
class ExcludeLayers : public PhysicsTest {
  protected:
    // A dynamic runner on the ground and a kinematic walker coming at it from behind.
    void build_pair(LayerMask runner_excludes) {
        build([&] {
            make_ground();
            GameObject& runner = make_box("runner", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
            runner_body = &make_body(runner);
            runner_body->set_exclude_layers(runner_excludes);
            runner_rec = &runner.add_component<ContactRecorder>();
            GameObject& walker = make_box("walker", Vec3{0.0f, 0.5f, -2.0f}, Vec3{1.0f});
            walker.set_layer(8);
            Rigidbody& w = make_body(walker);
            w.set_kinematic(true);
            walker_rec = &walker.add_component<ContactRecorder>();
            walker_object = &walker;
        });
    }
    // Walks the kinematic box 4 m forward, through the runner's place.
    void walk() {
        for (int i = 0; i < 100; ++i) {
            Vec3 p = walker_object->transform().position();
            p.z += 0.04f;
            walker_object->transform().set_position(p);
            steps(1);
        }
    }
    static int enters_with(const ContactRecorder& rec, const std::string& other) {
        int n = 0;
        for (const auto& e : rec.enters) {
            n += e.other == other ? 1 : 0;
        }
        return n;
    }

    Rigidbody* runner_body = nullptr;
    ContactRecorder* runner_rec = nullptr;
    ContactRecorder* walker_rec = nullptr;
    GameObject* walker_object = nullptr;
};

TEST_F(ExcludeLayers, AKinematicBodyOnAnExcludedLayerNeitherPushesNorTouches) {
    build_pair(LayerMask::layer(8));
    walk();
    const Vec3 p = runner_body->game_object().transform().position();
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_EQ(enters_with(*runner_rec, "walker"), 0);
    EXPECT_EQ(enters_with(*walker_rec, "runner"), 0);
    // The ground on layer 0 still holds the runner up and reports.
    EXPECT_EQ(enters_with(*runner_rec, "ground"), 1);
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
}

TEST_F(ExcludeLayers, WithoutTheExclusionTheSameWalkerShovesTheRunner) {
    build_pair(LayerMask::none());
    walk();
    EXPECT_GT(runner_body->game_object().transform().position().z, 1.0f);
    EXPECT_GE(enters_with(*runner_rec, "walker"), 1);
}

TEST_F(ExcludeLayers, ExcludingAnotherLayerChangesNothing) {
    build_pair(LayerMask::layer(9));
    walk();
    EXPECT_GT(runner_body->game_object().transform().position().z, 1.0f);
}

}  // namespace
}  // namespace pp::testing
