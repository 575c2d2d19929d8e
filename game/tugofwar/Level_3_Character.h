#pragma once

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace pp {

// One team member on the rope. `active` goes false at its drop so that it is counted once.
class Level_3_Character : public Component {
  public:
    bool active = false;
    Ref<Animator> anim;

  protected:
    void start() override;
};

}  // namespace pp
