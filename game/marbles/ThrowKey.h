#pragma once

#include "engine/core/engine.h"
#include "game/marbles/barpwr.h"

namespace pp {

// Space throws like the Throw button, for a desktop player.
class ThrowKey : public Component {
  public:
    Ref<barpwr> bar;

  protected:
    void update() override;
};

}  // namespace pp
