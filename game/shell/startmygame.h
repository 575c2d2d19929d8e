#pragma once

#include "engine/core/engine.h"

namespace pp {

// Leaves the boot scene for the scene of the saved level and clears the lost tries.
class startmygame : public Component {
  protected:
    void start() override;
};

}  // namespace pp
