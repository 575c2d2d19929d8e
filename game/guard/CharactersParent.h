#pragma once

#include "engine/core/engine.h"

namespace pp {

// The second day's racers' container: its first child is always awake.
class CharactersParent : public Component {
  protected:
    void update() override;
};

}  // namespace pp
