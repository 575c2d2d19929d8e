/*
 * Checks how a billboard turns and shifts with the main camera, and that the end camera stays put
 * without a runner. The billboard cases share a scene made by one helper, which takes the axis
 * switches and the offset and runs a frame before returning. Results are compared in world space,
 * because the board hangs under a turned parent.
 */
#include <cmath>

#include "engine/render/camera.h"
#include "game/finalduel/CameraRotateCanvas.h"
#include "game/finalduel/endcamfollow.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling. The absolute value treats a quaternion and its negative as one rotation, and the cap
// at 1 keeps a rounding excess from making acos return NaN.
float angle_between(const Quat& a, const Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// A camera turned every way and a billboard on an object turned another way.
class Billboard : public EngineTest {
  protected:
    void make(bool x, bool y, bool z, float offset) {
        build([&] {
            GameObject& cam = engine.create_object("camera");
            cam.set_tag("MainCamera");
            cam.transform().set_position(Vec3{3.0f, 4.0f, -6.0f});
            cam.transform().set_euler_angles(k_camera_angles);
            cam.add_component<Camera>();
            GameObject& holder = engine.create_object("holder");
            holder.transform().set_position(Vec3{1.0f, 0.0f, 2.0f});
            // With the parent turned by 70 degrees, a world rotation written as a local one would
            // not pass.
            holder.transform().set_euler_angles(Vec3{0.0f, 70.0f, 0.0f});
            board = &engine.create_object("board", &holder);
            board->transform().set_local_position(k_start);
            auto& b = board->add_component<CameraRotateCanvas>();
            b.BillboardX = x;
            b.BillboardY = y;
            b.BillboardZ = z;
            b.OffsetToCamera = offset;
            camera = &cam;
        });
        frames(1);
    }
    // Three different angles, none of them zero, so a dropped or swapped axis shows.
    static constexpr Vec3 k_camera_angles{25.0f, 140.0f, 10.0f};
    static constexpr Vec3 k_start{0.0f, 2.0f, 0.5f};
    GameObject* board = nullptr;
    GameObject* camera = nullptr;
};

TEST_F(Billboard, WithEveryAxisOnItFacesTheWayTheCameraFacesAndStaysInPlace) {
    make(true, true, true, 0.0f);
    EXPECT_LT(angle_between(board->transform().rotation(), camera->transform().rotation()), 0.05f);
    EXPECT_LT(glm::length(board->transform().local_position() - k_start), 1e-5f);
    // The camera turns; the board follows in the same frame.
    camera->transform().set_euler_angles(Vec3{10.0f, 300.0f, 0.0f});
    frames(1);
    EXPECT_LT(angle_between(board->transform().rotation(), camera->transform().rotation()), 0.05f);
}

TEST_F(Billboard, WithOnlyTheYAxisOnOnlyTheTurnAboutYRemains) {
    make(false, true, false, 0.0f);
    const Vec3 e = board->transform().euler_angles();
    const Vec3 want = euler_from_quat(camera->transform().rotation());
    // Brings an angle just under a full turn close to zero: 359.99 + 180 wraps to 179.99, and
    // taking 180 off leaves -0.01.
    EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
    EXPECT_NEAR(e.y, want.y, 0.05f);
}

TEST_F(Billboard, AnOffsetMovesItAlongTheCamerasForwardOnceNotEveryFrame) {
    make(true, true, true, 0.75f);
    const Vec3 base = board->transform().parent()->transform().transform_point(k_start);
    const Vec3 want = base + camera->transform().forward() * 0.75f;
    EXPECT_LT(glm::length(board->transform().position() - want), 1e-4f);
    // If the offset were added again each frame, ten frames would carry the board another 7.5
    // units away.
    frames(10);
    EXPECT_LT(glm::length(board->transform().position() - want), 1e-4f);
}

class RunCamera : public EngineTest {};

TEST_F(RunCamera, WithoutARunnerInTheSceneItStaysWhereItIs) {
    GameObject* cam = nullptr;
    build([&] {
        cam = &engine.create_object("endcamfollow");
        cam->transform().set_position(Vec3{1.0f, 5.0f, -7.0f});
        // The speed is not zero, so staying still must come from the missing runner.
        cam->add_component<endcamfollow>().speed = 5.0f;
        engine.create_object("someone").transform().set_position(Vec3{0.0f, 0.0f, 40.0f});
    });
    simulate(2.0);
    EXPECT_EQ(cam->transform().position(), Vec3(1.0f, 5.0f, -7.0f));
}

}  // namespace
}  // namespace pp
