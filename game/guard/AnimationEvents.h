#pragma once

#include "engine/core/engine.h"

namespace pp {

class Animator;

// On a jumper's animated body: the end of the jump clip stands it up.
class AnimationEvents : public Component {
  public:
    void JumpEnd();

  protected:
    void start() override;

  private:
    Ref<Animator> animator;
};

}  // namespace pp
