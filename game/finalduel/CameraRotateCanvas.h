#pragma once

#include "engine/core/engine.h"

namespace pp {

// A billboard for a panel placed in the world: each frame it turns to face the way the main
// camera faces (keeping only the rotation axes switched on), goes back to its starting local
// position and moves `OffsetToCamera` along its own forward direction.
class CameraRotateCanvas : public Component {
  public:
    bool BillboardX = true;
    bool BillboardY = true;
    bool BillboardZ = true;
    float OffsetToCamera = 0.0f;

  protected:
    void start() override;
    void late_update() override;

    Vec3 localStartPosition{0.0f};
};

}  // namespace pp
