#pragma once

#include "engine/core/engine.h"

namespace pp {

class PlayerController;

// Trails the runner at the offset it had when the level started, easing toward it.
class camfollow : public Component {
  public:
    float speed = 4.0f;
    Ref<GameObject> winfollow;  // declared; nothing uses it

  protected:
    void start() override;
    void update() override;

  private:
    Ref<GameObject> playercContainer;
    Vec3 offset{0.0f};
    Ref<PlayerController> playercont;
};

}  // namespace pp
