#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

// Bounds and poses of things that stand still are not worked out again every step; whatever
// changes them afterwards (a new size, a parent carried off) must still reach the world.
enum class Kind { Kinematic, Trigger };

struct StandingCase {
    const char* name;
    Kind kind;
};

class StandingBounds : public PhysicsTest, public ::testing::WithParamInterface<StandingCase> {
  protected:
    // A post at the origin, a short walk up a carrier, stood still for a while.
    void build_post() {
        build([&] {
            carrier = &engine.create_object("carrier");
            post = &make_box("post", Vec3{0.0f}, Vec3{1.0f}, carrier);
            if (GetParam().kind == Kind::Trigger) {
                post->get_component<BoxCollider>()->set_trigger(true);
            } else {
                make_body(*post).set_kinematic(true);
            }
        });
        steps(10);
    }
    // What a ray along +x at height 0 and depth z meets first (empty: nothing).
    std::string hit_at(float x, float z) {
        RaycastHit hit;
        if (!world().raycast(Ray{Vec3{x, 0.0f, z}, Vec3{1.0f, 0.0f, 0.0f}}, hit, 20.0f)) {
            return "";
        }
        return hit.game_object->name();
    }

    GameObject* carrier = nullptr;
    GameObject* post = nullptr;
};

TEST_P(StandingBounds, APostThatGrowsAfterStandingIsMetAtItsNewSize) {
    build_post();
    ASSERT_EQ(hit_at(-5.0f, 0.0f), "post");
    EXPECT_EQ(hit_at(-5.0f, 2.5f), "");
    post->get_component<BoxCollider>()->set_size(Vec3{1.0f, 1.0f, 6.0f});
    steps(1);
    EXPECT_EQ(hit_at(-5.0f, 2.5f), "post");
    EXPECT_EQ(hit_at(-5.0f, -2.5f), "post");
}

TEST_P(StandingBounds, APostCarriedOffByItsParentIsMetWhereItWasTaken) {
    build_post();
    carrier->transform().set_position(Vec3{0.0f, 0.0f, 8.0f});
    steps(1);
    EXPECT_EQ(hit_at(-5.0f, 0.0f), "");
    EXPECT_EQ(hit_at(-5.0f, 8.0f), "post");
    // And back again, to a pose it held before.
    carrier->transform().set_position(Vec3{0.0f});
    steps(1);
    EXPECT_EQ(hit_at(-5.0f, 0.0f), "post");
    EXPECT_EQ(hit_at(-5.0f, 8.0f), "");
}

INSTANTIATE_TEST_SUITE_P(Table, StandingBounds,
                         ::testing::Values(StandingCase{"KinematicBody", Kind::Kinematic},
                                           StandingCase{"Trigger", Kind::Trigger}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp::testing
