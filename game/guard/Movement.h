#pragma once

#include "engine/core/engine.h"

namespace pp {

// Walks its object in its own axes by an on-screen stick's knob position.
class Movement : public Component {
  public:
    Ref<GameObject> analog;
    // A speed factor between 0 and 0.3.
    float walkingSpeed = 0.0f;

  protected:
    void start() override;
    void update() override;

  private:
    Vec3 walking{0.0f};
    float walkHor = 0.0f;
    float walkVer = 0.0f;
};

}  // namespace pp
