#pragma once

#include "engine/core/engine.h"
#include "engine/physics/layer_mask.h"

namespace pp {

class Camera;
class GameManager;

// A simpler scope for a desktop mouse: hold the primary button to zoom and turn with the look
// axes, click the secondary button to shoot.
class ScopeController : public Component {
  public:
    LayerMask CharacterLayer = LayerMask::none();
    Ref<GameManager> gameManager;
    Ref<GameObject> Scope;
    Ref<Camera> cam;
    float speed = 3.5f;

  protected:
    void start() override;
    void update() override;

  private:
    float initialFOV = 60.0f;
    Quat InitialRotation{quat_identity};
    float X = 0.0f;
    float Y = 0.0f;
};

}  // namespace pp
