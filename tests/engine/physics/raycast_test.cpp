/*
 * Checks what a ray cast into the physics world reports: the nearest collider in its path, subject
 * to layer mask, maximum distance and trigger setting. The tests share a scene of three unit boxes
 * along +z, a trigger at 2 and solid boxes at 5 and 10, each on its own layer; some add objects of
 * their own. Two tables run one test body over many masks and many scene changes. In the second, a
 * first ray is cast before the change, so an answer kept from the old scene would be noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

class Raycasts : public PhysicsTest {
  protected:
    void SetUp() override {
        build([&] {
            // Each box is one unit wide, so its front face lies half a unit before its centre: a
            // ray from the origin meets zone at 1.5, near at 4.5 and far at 9.5.
            make_box("near", Vec3{0.0f, 0.0f, 5.0f}, Vec3{1.0f}).set_layer(1);
            make_box("far", Vec3{0.0f, 0.0f, 10.0f}, Vec3{1.0f}).set_layer(2);
            GameObject& zone = make_box("zone", Vec3{0.0f, 0.0f, 2.0f}, Vec3{1.0f});
            zone.set_layer(3);
            // Being the closest of the three, this trigger is the answer to any forward ray that
            // accepts both layer 3 and triggers.
            zone.get_component<BoxCollider>()->set_trigger(true);
        });
    }
    const Ray forward{Vec3{0.0f}, Vec3{0.0f, 0.0f, 1.0f}};
};

TEST_F(Raycasts, ReportsTheNearestHitWithItsColliderPointNormalAndDistance) {
    RaycastHit hit;
    // The mask leaves out layer 3, or the trigger zone would be the nearest hit.
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    EXPECT_EQ(hit.game_object->name(), "near");
    EXPECT_EQ(hit.collider, hit.game_object->get_component<BoxCollider>());
    // The boxes have a collider but no Rigidbody, so there is no body to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    // The normal points out of the face that was struck, back against the direction of the ray.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

struct MaskCase {
    const char* name;
    LayerMask mask;
    const char* expected;  // empty: no hit
};

class RayMasks : public Raycasts, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, OnlyLayersInTheMaskAreHit) {
    RaycastHit hit;
    const bool got = world().raycast(forward, hit, std::numeric_limits<float>::infinity(), GetParam().mask);
    const std::string expected = GetParam().expected;
    ASSERT_EQ(got, !expected.empty());
    // The name is compared only after a hit; for the cases that expect none, the check above is
    // the whole test.
    if (got) {
        EXPECT_EQ(hit.game_object->name(), expected);
    }
}

// The full mask ends at zone because triggers count unless told otherwise. ~of({1, 3}) keeps layer
// 2 and all the layers without a box, so the ray passes zone and near and stops at far.
INSTANTIATE_TEST_SUITE_P(Table, RayMasks,
                         ::testing::Values(MaskCase{"All", LayerMask::all(), "zone"},
                                           MaskCase{"SolidLayers", LayerMask::of({1, 2}), "near"},
                                           MaskCase{"FarOnly", LayerMask::layer(2), "far"},
                                           MaskCase{"AllButNearAndZone", ~LayerMask::of({1, 3}), "far"},
                                           MaskCase{"UnusedLayer", LayerMask::layer(7), ""},
                                           MaskCase{"None", LayerMask::none(), ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Raycasts, TriggersCanBeLeftOut) {
    RaycastHit hit;
    // Every layer is let through, so it is QueryTriggers::Ignore alone that keeps zone from being
    // the answer.
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::all(), QueryTriggers::Ignore));
    EXPECT_EQ(hit.game_object->name(), "near");
}

TEST_F(Raycasts, MaximumDistanceStopsTheRay) {
    RaycastHit hit;
    // The face of near is at 4.5, and the two limits lie 0.1 to either side of it.
    EXPECT_FALSE(world().raycast(forward, hit, 4.4f, LayerMask::layer(1)));
    EXPECT_TRUE(world().raycast(forward, hit, 4.6f, LayerMask::layer(1)));
}

TEST_F(Raycasts, UnlimitedRayReachesFarAwayAtFullPrecision) {
    build([&] { make_box("horizon", Vec3{0.0f, 0.0f, 20000.0f}, Vec3{10.0f}).set_layer(4); });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(forward, hit, std::numeric_limits<float>::infinity(), LayerMask::layer(4)));
    EXPECT_EQ(hit.game_object->name(), "horizon");
    // The box is 10 deep, so its face is at 20000 - 5 = 19995. Floats of that size are about 0.002
    // apart, so the tolerance leaves room for only a few roundings.
    EXPECT_NEAR(hit.distance, 19995.0f, 0.01f);
}

TEST_F(Raycasts, SeesWhatCodeMovedAndDisabledBeforeAnyStep) {
    GameObject* near = engine.find_by_name("near");
    // Moved aside, the box spans x from 2.5 to 3.5 and leaves the path of the ray clear.
    near->transform().set_position(Vec3{3.0f, 0.0f, 5.0f});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    EXPECT_EQ(hit.game_object->name(), "far");
    // With this collider off as well, nothing on layers 1 and 2 is left in the path.
    engine.find_by_name("far")->get_component<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
}

// Rays cast one after another, with no step between them, each see what changed in between.
struct ChangeCase {
    const char* name;
    // Runs between the two rays. It gets the engine and looks objects up by name, because the
    // table is made before any test has built its scene.
    std::function<void(Engine&)> change;
    const char* expected;  // the object the second ray hits
    float distance;
};

class RayAfterChange : public Raycasts, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RayAfterChange, TheSecondRaySeesIt) {
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    // The first ray must have met near in its old place, or the second would prove nothing about
    // the change.
    ASSERT_EQ(hit.game_object->name(), "near");
    GetParam().change(engine);
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    EXPECT_EQ(hit.game_object->name(), GetParam().expected);
    EXPECT_NEAR(hit.distance, GetParam().distance, 1e-4f);
}

GameObject& near_box(Engine& e) {
    return *e.find_by_name("near");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RayAfterChange,
    ::testing::Values(
        ChangeCase{"Moved",
                   [](Engine& e) {
                       near_box(e).transform().set_local_position(Vec3{3.0f, 0.0f, 5.0f});
                   },
                   "far", 9.5f},
        ChangeCase{"Turned",
                   [](Engine& e) {
                       // Turned by 45 degrees about the vertical, the box points an edge at the
                       // ray. Half the diagonal of its unit square is sqrt(0.5), about 0.707, so
                       // the hit comes at 5 - 0.707 = 4.293.
                       near_box(e).transform().set_rotation(glm::angleAxis(glm::radians(45.0f), vec3::up));
                   },
                   "near", 5.0f - std::sqrt(0.5f)},
        ChangeCase{"Scaled",
                   [](Engine& e) {
                       // Three units deep, the box reaches 1.5 before its centre: 5 - 1.5 = 3.5.
                       near_box(e).transform().set_local_scale(Vec3{1.0f, 1.0f, 3.0f});
                   },
                   "near", 3.5f},
        ChangeCase{"MovedByItsParent",
                   [](Engine& e) {
                       GameObject& holder = e.create_object("holder");
                       near_box(e).transform().set_parent(&holder);
                       // Only the parent is moved. The box goes with it from z 5 to 6, which puts
                       // its face at 5.5.
                       holder.transform().set_position(Vec3{0.0f, 0.0f, 1.0f});
                   },
                   "near", 5.5f},
        ChangeCase{"OnAnotherLayer", [](Engine& e) { near_box(e).set_layer(4); }, "far", 9.5f},
        ChangeCase{"ShapeMoved",
                   [](Engine& e) {
                       // The object stays where it is and its shape alone shifts: around y 3 it
                       // spans 2.5 to 3.5, above the ray at y 0.
                       near_box(e).get_component<BoxCollider>()->set_center(Vec3{0.0f, 3.0f, 0.0f});
                   },
                   "far", 9.5f},
        ChangeCase{"Deactivated", [](Engine& e) { near_box(e).set_active(false); }, "far", 9.5f},
        ChangeCase{"Destroyed",
                   [](Engine& e) {
                       e.destroy(near_box(e));
                       e.frame(0.0);
                   },
                   "far", 9.5f}),
    [](const auto& p) { return std::string(p.param.name); });

// A trigger riding a falling body is where the body is after the step, not where it was before it.
TEST_F(Raycasts, SeesATriggerWhereItsBodyFellTo) {
    GameObject* rider = nullptr;
    build([&] {
        rider = &make_box("rider", Vec3{0.0f, 10.0f, 20.0f}, Vec3{1.0f});
        make_body(*rider);
        rider->set_layer(5);
        auto& sensor = rider->add_component<BoxCollider>();
        sensor.set_trigger(true);
        // The sensor reaches 2 out from the centre and the solid box only 0.5, so the ray should
        // meet the sensor first, at 20 - 2 = 18. It is just 0.02 high: lagging more than 0.01
        // behind the body, it would be missed, and the solid box would be hit at 19.5.
        sensor.set_size(Vec3{4.0f, 0.02f, 4.0f});
    });
    steps(30);
    const float y = rider->transform().position().y;
    // The body must really have fallen, or a sensor left at its old height could pass too.
    ASSERT_LT(y, 9.0f);
    RaycastHit hit;
    ASSERT_TRUE(
        world().raycast(Ray{Vec3{0.0f, y, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}}, hit, 100.0f, LayerMask::layer(5)));
    EXPECT_TRUE(hit.collider->is_trigger());
    EXPECT_NEAR(hit.distance, 18.0f, 1e-3f);
}

TEST_F(Raycasts, StartingInsideAColliderDoesNotHitIt) {
    RaycastHit hit;
    // The ray starts at the centre of near, with zone behind it, so far is the only box left
    // ahead.
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.0f, 0.0f, 5.0f}, Vec3{0.0f, 0.0f, 1.0f}}, hit));
    EXPECT_EQ(hit.game_object->name(), "far");
}

TEST_F(Raycasts, HitsMeshCollidersFromEitherSide) {
    build([&] {
        GameObject& glass = engine.create_object("glass");
        glass.set_layer(6);
        glass.transform().set_position(Vec3{0.0f, 3.0f, 0.0f});
        // A flat square of two triangles that share the diagonal from corner 0 to corner 2. Both
        // are wound so that (b - a) x (c - a) points up, so the ray from below meets their back.
        glass.add_component<MeshCollider>().set_mesh({Vec3{-1.0f, 0.0f, -1.0f}, Vec3{1.0f, 0.0f, -1.0f},
                                                      Vec3{1.0f, 0.0f, 1.0f}, Vec3{-1.0f, 0.0f, 1.0f}},
                                                     {0, 2, 1, 0, 3, 2});
    });
    RaycastHit hit;
    // At x 0.2 and z 0.3 the ray keeps clear of the shared diagonal, where x equals z.
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.2f, 10.0f, 0.3f}, vec3::down}, hit, 100.0f, LayerMask::layer(6)));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.2f, -10.0f, 0.3f}, vec3::up}, hit, 100.0f, LayerMask::layer(6)));
    EXPECT_NEAR(hit.distance, 13.0f, 1e-4f);
}

}  // namespace
}  // namespace pp::testing
