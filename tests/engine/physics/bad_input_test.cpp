/*
 * Hands the physics values it cannot use, such as zero sizes, negative radii, NaN vectors, broken
 * meshes and a second body, and checks that each is repaired or refused with the right number of
 * warnings. A witness box falls elsewhere in the scene during each test. At the end
 * expect_world_healthy steps the world on and checks that the witness rests on the ground and no
 * object's position has become infinite or NaN. This shows that the bad value stayed where it was
 * given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class BadInput : public PhysicsTest {
  protected:
    // A falling witness: whatever a test does wrong elsewhere, it must land normally.
    Rigidbody* witness = nullptr;
    void SetUp() override {
        build([&] {
            make_ground();
            witness = &make_body(make_box("witness", Vec3{10.0f, 3.0f, 0.0f}, Vec3{1.0f}));
        });
    }
    // Call it last, since it runs the world for 120 more steps. The 1 m witness must rest with its
    // centre at 0.5, and the loop over all objects catches a NaN that spread to something the test
    // did not look at.
    void expect_world_healthy() {
        steps(120);
        EXPECT_NEAR(witness->game_object().transform().position().y, 0.5f, 0.02f);
        for (GameObject* g : engine.all_objects()) {
            EXPECT_TRUE(finite(g->transform().position())) << g->name();
        }
    }
};

struct SizeCase {
    const char* name;
    Vec3 size;
    // The size expected after the repair, axis by axis: a negative one loses its sign, so -0.5
    // becomes 0.5, while zero and NaN become 0.001. Good axes are kept.
    Vec3 used;
};

class BadBoxSizes : public BadInput, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BadBoxSizes, AreReplacedByTheNearestUsableSizeWithOneWarning) {
    BoxCollider* box = nullptr;
    build([&] {
        GameObject& g = engine.create_object("odd");
        g.transform().set_position(Vec3{0.0f, 2.0f, 0.0f});
        box = &g.add_component<BoxCollider>();
        box->set_size(GetParam().size);
        make_body(g);
    });
    EXPECT_EQ(warnings_containing("BoxCollider on \"odd\""), 1u);
    EXPECT_EQ(box->size(), GetParam().used);
    expect_world_healthy();
    // It lands on the ground as a box of the size it was given instead.
    EXPECT_NEAR(box->game_object().transform().position().y, GetParam().used.y * 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadBoxSizes,
    ::testing::Values(SizeCase{"Zero", Vec3{0.0f}, Vec3{0.001f}},
                      SizeCase{"NegativeAxis", Vec3{1.0f, -0.5f, 1.0f}, Vec3{1.0f, 0.5f, 1.0f}},
                      SizeCase{"NotANumber", Vec3{1.0f, 1.0f, k_nan}, Vec3{1.0f, 1.0f, 0.001f}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BadInput, ZeroOrNegativeRadiusAndHeightAreReplaced) {
    SphereCollider* sphere = nullptr;
    CapsuleCollider* capsule = nullptr;
    build([&] {
        sphere = &engine.create_object("ball").add_component<SphereCollider>();
        sphere->set_radius(-0.25f);
        capsule = &engine.create_object("pill").add_component<CapsuleCollider>();
        capsule->set_height(0.0f);
        // Not a usable axis, so it falls back to 1. With the radius and the height this makes the
        // three warnings counted below.
        capsule->set_direction(5);
    });
    EXPECT_FLOAT_EQ(sphere->radius(), 0.25f);
    EXPECT_FLOAT_EQ(capsule->height(), 0.001f);
    EXPECT_EQ(capsule->direction(), 1);
    EXPECT_EQ(warning_count(), 3u);
    expect_world_healthy();
}

TEST_F(BadInput, ZeroMassMakesTheBodyStatic) {
    Rigidbody* rb = nullptr;
    build([&] { rb = &make_body(make_box("weightless", Vec3{0.0f, 3.0f, 0.0f}, Vec3{1.0f}), 0.0f); });
    EXPECT_EQ(warnings_containing("is not positive; the body is static"), 1u);
    // A static body must ignore even a strong push, so the height is afterwards compared with its
    // starting value.
    rb->add_force(Vec3{0.0f, 500.0f, 0.0f}, ForceMode::Impulse);
    steps(60);
    EXPECT_FLOAT_EQ(rb->game_object().transform().position().y, 3.0f);
    // A real mass later brings it to life.
    rb->set_mass(2.0f);
    steps(120);
    EXPECT_NEAR(rb->game_object().transform().position().y, 0.5f, 0.02f);
    expect_world_healthy();
}

TEST_F(BadInput, NotANumberWritesAreRefused) {
    Rigidbody* rb = nullptr;
    build([&] {
        rb = &make_body(make_box("target", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f}));
        // With gravity the box would press on the ground and friction would slow it, hiding
        // whether the velocity of 1 was kept.
        rb->set_use_gravity(false);
    });
    rb->set_velocity(Vec3{1.0f, 0.0f, 0.0f});
    rb->set_velocity(Vec3{k_nan, 0.0f, 0.0f});
    rb->set_angular_velocity(Vec3{0.0f, std::numeric_limits<float>::infinity(), 0.0f});
    rb->add_force(Vec3{0.0f, k_nan, 0.0f});
    rb->add_torque(Vec3{k_nan});
    rb->set_drag(k_nan);
    // One for each refused write: two velocities, a force, a torque and a drag. The good velocity
    // before them stays in place.
    EXPECT_EQ(warning_count(), 5u);
    EXPECT_EQ(rb->velocity(), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(rb->drag(), 0.0f);
    steps(10);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    expect_world_healthy();
}

TEST_F(BadInput, TransformMovedToNotANumberLeavesTheBodyWhereItWas) {
    Transform& t = witness->game_object().transform();
    steps(120);
    const Vec3 before = t.position();
    // Only x is bad, but the whole position is refused and the transform gets the body's last
    // place back.
    t.set_position(Vec3{k_nan, 0.0f, 0.0f});
    steps(1);
    EXPECT_EQ(warnings_containing("is not a number; the body stays where it was"), 1u);
    EXPECT_TRUE(finite(t.position()));
    EXPECT_NEAR(glm::distance(t.position(), before), 0.0f, 1e-3f);
    expect_world_healthy();
}

TEST_F(BadInput, BadRaysAreRefusedWithOneWarningPerRun) {
    RaycastHit hit;
    // Three bad rays in a row form one run, so one warning is expected.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, Vec3{0.0f}}, hit));
    }
    EXPECT_EQ(warnings_containing("direction is zero"), 1u);
    EXPECT_FALSE(world().raycast(Ray{Vec3{k_nan}, vec3::down}, hit));
    // Here the length is NaN and not the origin; both kinds share one warning, which the ray above
    // has already used.
    EXPECT_FALSE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, vec3::down}, hit, k_nan));
    EXPECT_EQ(warnings_containing("not a number"), 1u);
    // A good ray works and re-arms the warnings.
    EXPECT_TRUE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, vec3::down}, hit));
    EXPECT_FALSE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, Vec3{0.0f}}, hit));
    EXPECT_EQ(warnings_containing("direction is zero"), 2u);
    expect_world_healthy();
}

TEST_F(BadInput, MeshWithBrokenTrianglesKeepsTheGoodOnes) {
    MeshCollider* mesh = nullptr;
    build([&] {
        GameObject& g = engine.create_object("shelf");
        g.transform().set_position(Vec3{0.0f, 2.0f, 0.0f});
        mesh = &g.add_component<MeshCollider>();
        // With three vertices, 0 2 1 is a good triangle facing up, 0 1 9 names a vertex that does
        // not exist, and the last 2 has no partners. So three indices remain and the ray from
        // above hits.
        mesh->set_mesh({Vec3{-1.0f, 0.0f, -1.0f}, Vec3{1.0f, 0.0f, -1.0f}, Vec3{0.0f, 0.0f, 1.0f}},
                       {0, 2, 1, 0, 1, 9, 2});
    });
    EXPECT_EQ(warning_count(), 2u);  // one triangle out of range, one index left over
    EXPECT_EQ(mesh->indices().size(), 3u);
    RaycastHit hit;
    EXPECT_TRUE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, vec3::down}, hit));
    EXPECT_EQ(hit.game_object->name(), "shelf");
    // An empty mesh collides with nothing and says so once.
    build([&] { engine.create_object("void").add_component<MeshCollider>(); });
    steps(3);
    EXPECT_EQ(warnings_containing("has no triangles"), 1u);
    expect_world_healthy();
}

TEST_F(BadInput, DynamicMeshBodyUsesItsHull) {
    Rigidbody* rb = nullptr;
    build([&] {
        GameObject& g = engine.create_object("rock");
        g.transform().set_position(Vec3{0.0f, 2.0f, 0.0f});
        // A tetrahedron whose base lies at y = 0 of the object, so when its hull rests on the
        // ground the object's own height is about 0.
        g.add_component<MeshCollider>().set_mesh({Vec3{-0.5f, 0.0f, -0.5f}, Vec3{0.5f, 0.0f, -0.5f},
                                                  Vec3{0.0f, 0.0f, 0.5f}, Vec3{0.0f, 1.0f, 0.0f}},
                                                 {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3});
        rb = &make_body(g);
    });
    steps(150);
    EXPECT_EQ(warnings_containing("convex hull"), 1u);
    EXPECT_NEAR(rb->game_object().transform().position().y, 0.0f, 0.1f);
    expect_world_healthy();
}

TEST_F(BadInput, SecondBodyOnOneObjectIsIgnored) {
    // Added to the witness itself, so the final check also proves that its first body still drives
    // it.
    build([&] { witness->game_object().add_component<Rigidbody>(); });
    EXPECT_EQ(warnings_containing("already has a rigid body"), 1u);
    expect_world_healthy();
}

}  // namespace
}  // namespace pp::testing
