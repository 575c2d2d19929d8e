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

  protected:
    void late_update() override;
};

}  // namespace pp
