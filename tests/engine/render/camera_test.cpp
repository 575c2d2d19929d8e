/*
 * Checks how a camera turns pixels into world rays and world points into pixels, and which camera
 * counts as the main one. The fixture makes an engine with a 540 × 960 portrait screen and places
 * cameras in it; the tests then compare ray directions with values worked out from the field of
 * view. Pixels count from the bottom left with y upwards, and an unturned camera looks along +z
 * with +x to its right. The screen size belongs to the engine, so resizing it changes the rays of
 * a camera that already exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace pp {
namespace {

// Radians per degree: the camera and the Euler angles use degrees, the maths functions radians.
constexpr float k_deg = 3.14159265f / 180.0f;

class CameraTest : public ::testing::Test {
  protected:
    CameraTest() : engine(options()) { engine.set_screen_size({540, 960}); }
    static EngineOptions options() {
        EngineOptions o;
        o.seed = 2;
        return o;
    }
    // Adds an untagged camera. The engine owns the object, so the reference is good only while
    // that object lives.
    Camera& camera(const Vec3& position, const Vec3& euler, float fov = 60.0f) {
        GameObject& g = engine.create_object("cam");
        g.transform().set_position(position);
        g.transform().set_euler_angles(euler);
        Camera& c = g.add_component<Camera>();
        c.field_of_view = fov;
        return c;
    }
    // Compares directions regardless of length, so expected values can be written as offsets at
    // depth 1, such as {0, tan 30°, 1}. Neither vector may be zero.
    static void expect_dir(const Vec3& a, const Vec3& b) {
        const Vec3 na = glm::normalize(a);
        const Vec3 nb = glm::normalize(b);
        EXPECT_NEAR(na.x, nb.x, 1e-4f);
        EXPECT_NEAR(na.y, nb.y, 1e-4f);
        EXPECT_NEAR(na.z, nb.z, 1e-4f);
    }
    Engine engine;
};

TEST_F(CameraTest, CentreRayLooksAlongTheCameraForward) {
    Camera& c = camera({1, 2, 3}, {0, 0, 0});
    const Ray r = c.screen_point_to_ray({270, 480});
    expect_dir(r.direction, {0, 0, 1});
    // From the near plane.
    EXPECT_NEAR(r.origin.z, 3.0f + c.near_clip_plane, 1e-5f);
}

struct EdgeCase {
    Vec2 pixel;
    Vec3 expected;  // direction in the camera's own axes
};

// Adds the parameter through WithParamInterface because TestWithParam would bring in a second Test
// base beside the one from CameraTest.
class CameraEdges : public CameraTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(CameraEdges, EdgeRaysSpanTheFieldOfViewWithXToTheRight) {
    Camera& c = camera({0, 0, 0}, {0, 0, 0}, 60.0f);
    const Ray r = c.screen_point_to_ray(GetParam().pixel);
    expect_dir(r.direction, GetParam().expected);
}

// Vertical half angle 30°; horizontally tan(30°) × 540 / 960.
const float k_t = std::tan(30.0f * k_deg);
// Width over height, 0.5625. With tan 30° ≈ 0.577 the right edge lies about 0.325 to the side at
// depth 1.
const float k_a = 540.0f / 960.0f;
INSTANTIATE_TEST_SUITE_P(Camera, CameraEdges,
                         ::testing::Values(EdgeCase{{270, 960}, {0, k_t, 1}},
                                           EdgeCase{{270, 0}, {0, -k_t, 1}},
                                           EdgeCase{{540, 480}, {k_t * k_a, 0, 1}},
                                           EdgeCase{{0, 480}, {-k_t * k_a, 0, 1}},
                                           EdgeCase{{540, 960}, {k_t * k_a, k_t, 1}}),
                         [](const ::testing::TestParamInfo<EdgeCase>& p) {
                             // The casts drop the decimals, giving names like Pixel270x960; a
                             // decimal point is not allowed in a test name.
                             return "Pixel" + std::to_string(static_cast<int>(p.param.pixel.x)) + "x" +
                                    std::to_string(static_cast<int>(p.param.pixel.y));
                         });

TEST_F(CameraTest, RaysThroughAProjectedPointHitIt) {
    // A camera turned and tilted: yaw 90 looks along +x in the left-handed world.
    Camera& c = camera({0, 5, 0}, {20, 90, 0}, 45.0f);
    // A positive pitch tips the view down: 20° gives a forward of about (0.94, -0.34, 0).
    expect_dir(c.transform().forward(), {std::cos(20 * k_deg), -std::sin(20 * k_deg), 0});
    for (const Vec3 target : {Vec3{10, 1, 0}, Vec3{8, 0, 3}, Vec3{12, 3, -4}}) {
        // Goes to the screen and back, so the two conversions have to agree with each other.
        const Vec3 screen = c.world_to_screen_point(target);
        const Ray r = c.screen_point_to_ray({screen.x, screen.y});
        // Distance from the target to the ray's line.
        const Vec3 d = glm::normalize(r.direction);
        // Taking away the part of this vector that runs along the ray leaves the perpendicular
        // part, whose length is the distance to the line.
        const Vec3 to = target - r.origin;
        EXPECT_LT(glm::length(to - d * glm::dot(to, d)), 1e-3f) << target.x << "," << target.z;
        // A line also runs backwards, so this makes sure that the target lies in front.
        EXPECT_GT(glm::dot(to, d), 0.0f);
    }
    // +z is on the camera's left when it looks along +x.
    EXPECT_LT(c.world_to_screen_point({10, 1, 3}).x, 270.0f);
}

TEST_F(CameraTest, ResizingKeepsTheVerticalFieldAndWidensTheHorizontal) {
    Camera& c = camera({0, 0, 0}, {0, 0, 0}, 60.0f);
    // The camera exists already; its next ray has to use the new size.
    engine.set_screen_size({960, 540});
    const Ray right = c.screen_point_to_ray({960, 270});
    expect_dir(right.direction, {k_t * 960.0f / 540.0f, 0, 1});
    const Ray top = c.screen_point_to_ray({480, 540});
    expect_dir(top.direction, {0, k_t, 1});
    EXPECT_NEAR(c.aspect(), 960.0f / 540.0f, 1e-6f);
    const Mat4 p = c.projection_matrix();
    // The diagonal holds the vertical scale in [1][1] and the same scale divided by the aspect in
    // [0][0], so their quotient is the aspect, about 1.78.
    EXPECT_NEAR(p[1][1] / p[0][0], 960.0f / 540.0f, 1e-4f);
}

TEST_F(CameraTest, ZoomingNarrowsTheRays) {
    Camera& c = camera({0, 0, 0}, {0, 0, 0}, 60.0f);
    const float wide = c.screen_point_to_ray({270, 960}).direction.y;
    c.field_of_view = 30.0f;
    const Vec3 narrow = glm::normalize(c.screen_point_to_ray({270, 960}).direction);
    EXPECT_LT(narrow.y, wide);
    // The top edge lies half the field of view above the centre, 15° of 30°.
    EXPECT_NEAR(std::atan2(narrow.y, narrow.z), 15.0f * k_deg, 1e-4f);
}

// Takes the choice through its cases: no camera, an untagged one, a tagged one that wins, the
// fallback when the tagged one is disabled, and null once the other's object is inactive too.
TEST_F(CameraTest, MainCameraPrefersTheTaggedEnabledOne) {
    EXPECT_EQ(Camera::main(engine), nullptr);
    Camera& plain = camera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(engine), &plain);
    Camera& tagged = camera({0, 0, 0}, {0, 0, 0});
    tagged.game_object().set_tag("MainCamera");
    EXPECT_EQ(Camera::main(engine), &tagged);
    tagged.set_enabled(false);
    EXPECT_EQ(Camera::main(engine), &plain);
    plain.game_object().set_active(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
    tagged.set_enabled(true);
    // The form without an engine argument has to find the same camera.
    EXPECT_EQ(Camera::main(), &tagged);
}

}  // namespace
}  // namespace pp
