#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

class Raycasts : public PhysicsTest {
  protected:
    void SetUp() override {
        build([&] {
            make_box("near", Vec3{0.0f, 0.0f, 5.0f}, Vec3{1.0f}).set_layer(1);
            make_box("far", Vec3{0.0f, 0.0f, 10.0f}, Vec3{1.0f}).set_layer(2);
            GameObject& zone = make_box("zone", Vec3{0.0f, 0.0f, 2.0f}, Vec3{1.0f});
            zone.set_layer(3);
            zone.get_component<BoxCollider>()->set_trigger(true);
        });
    }
    const Ray forward{Vec3{0.0f}, Vec3{0.0f, 0.0f, 1.0f}};
};

TEST_F(Raycasts, ReportsTheNearestHitWithItsColliderPointNormalAndDistance) {
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    EXPECT_EQ(hit.game_object->name(), "near");
    EXPECT_EQ(hit.collider, hit.game_object->get_component<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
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
    if (got) {
        EXPECT_EQ(hit.game_object->name(), expected);
    }
}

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
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::all(), QueryTriggers::Ignore));
    EXPECT_EQ(hit.game_object->name(), "near");
}

TEST_F(Raycasts, MaximumDistanceStopsTheRay) {
    RaycastHit hit;
    EXPECT_FALSE(world().raycast(forward, hit, 4.4f, LayerMask::layer(1)));
    EXPECT_TRUE(world().raycast(forward, hit, 4.6f, LayerMask::layer(1)));
}

TEST_F(Raycasts, UnlimitedRayReachesFarAwayAtFullPrecision) {
    build([&] { make_box("horizon", Vec3{0.0f, 0.0f, 20000.0f}, Vec3{10.0f}).set_layer(4); });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(forward, hit, std::numeric_limits<float>::infinity(), LayerMask::layer(4)));
    EXPECT_EQ(hit.game_object->name(), "horizon");
    EXPECT_NEAR(hit.distance, 19995.0f, 0.01f);
}

TEST_F(Raycasts, SeesWhatCodeMovedAndDisabledBeforeAnyStep) {
    GameObject* near = engine.find_by_name("near");
    near->transform().set_position(Vec3{3.0f, 0.0f, 5.0f});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
    EXPECT_EQ(hit.game_object->name(), "far");
    engine.find_by_name("far")->get_component<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(world().raycast(forward, hit, 100.0f, LayerMask::of({1, 2})));
}

TEST_F(Raycasts, StartingInsideAColliderDoesNotHitIt) {
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.0f, 0.0f, 5.0f}, Vec3{0.0f, 0.0f, 1.0f}}, hit));
    EXPECT_EQ(hit.game_object->name(), "far");
}

TEST_F(Raycasts, HitsMeshCollidersFromEitherSide) {
    build([&] {
        GameObject& glass = engine.create_object("glass");
        glass.set_layer(6);
        glass.transform().set_position(Vec3{0.0f, 3.0f, 0.0f});
        glass.add_component<MeshCollider>().set_mesh({Vec3{-1.0f, 0.0f, -1.0f}, Vec3{1.0f, 0.0f, -1.0f},
                                                      Vec3{1.0f, 0.0f, 1.0f}, Vec3{-1.0f, 0.0f, 1.0f}},
                                                     {0, 2, 1, 0, 3, 2});
    });
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.2f, 10.0f, 0.3f}, vec3::down}, hit, 100.0f, LayerMask::layer(6)));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.2f, -10.0f, 0.3f}, vec3::up}, hit, 100.0f, LayerMask::layer(6)));
    EXPECT_NEAR(hit.distance, 13.0f, 1e-4f);
}

}  // namespace
}  // namespace pp::testing
