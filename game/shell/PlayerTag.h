#pragma once

#include "engine/core/engine.h"

namespace pp {

// A user-interface tag ("YOU" over a pointer) that stands over a world object on the screen, so
// the player finds their own character at once at any window size. Placed on a full-size element
// of a canvas; hidden while the target is gone, hidden or behind the camera.
class PlayerTag : public Component {
  public:
    Ref<GameObject> target;
    // Where over the target's origin the pointer's tip points, in metres.
    float height = 2.2f;
    // The tag itself: moved each frame to the target's place.
    Ref<GameObject> tag;

  protected:
    void late_update() override;
};

}  // namespace pp
