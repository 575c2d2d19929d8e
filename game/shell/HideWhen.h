#pragma once

#include <functional>

#include "engine/core/engine.h"

namespace pp {

// Hides an object, each frame after the game's work, for as long as a condition holds: a control
// that can do nothing more (a kick after the fight) leaves the player and the result in view.
class HideWhen : public Component {
  public:
    Ref<GameObject> target;
    std::function<bool()> condition;
    // Hides by shrinking the object to nothing and brings it back when the condition ends, leaving
    // its active flag to the level (which may hide it for good meanwhile).
    bool shrink = false;

  protected:
    void late_update() override;

  private:
    bool m_shrunk = false;
    Vec3 m_scale{1.0f};
};

}  // namespace pp
