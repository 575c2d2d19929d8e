#pragma once

#include "engine/core/engine.h"

namespace pp {

class endplayerctr;

// The run camera: trails the character at the offset it had when the level started, easing
// toward it, until the fight begins and the character takes the camera over.
class endcamfollow : public Component {
  public:
    float speed = 5.0f;
    Ref<GameObject> winfollow;  // declared; the level does not use it

  protected:
    void start() override;
    void fixed_update() override;

  private:
    Ref<GameObject> playercContainer;
    Vec3 offset{0.0f};
    Ref<endplayerctr> playercont;
};

}  // namespace pp
