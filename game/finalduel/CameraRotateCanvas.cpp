/*
 * Turns a panel to the main camera's view direction late in each frame, then places it at an
 * offset from its starting local position.
 */
#include "game/finalduel/CameraRotateCanvas.h"

#include "engine/render/camera.h"

namespace pp {

void CameraRotateCanvas::start() {
    localStartPosition = transform().local_position();
}

void CameraRotateCanvas::late_update() {
    Camera* cam = Camera::main();
    if (!cam) {
        return;
    }
    Transform& self = transform();
    const Transform& view = cam->transform();
    self.look_at(self.position() + view.forward(), view.up());
    if (!BillboardX || !BillboardY || !BillboardZ) {
        const Vec3 e = self.euler_angles();
        self.set_euler_angles(
            Vec3{BillboardX ? e.x : 0.0f, BillboardY ? e.y : 0.0f, BillboardZ ? e.z : 0.0f});
    }
    // Going back to the start first keeps the offset from adding up frame after frame.
    self.set_local_position(localStartPosition);
    self.set_position(self.position() + self.forward() * OffsetToCamera);
}

}  // namespace pp
