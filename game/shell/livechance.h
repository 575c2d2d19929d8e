#pragma once

#include "engine/core/engine.h"

namespace pp {

// Shows the tries left (3 − "live") on its first child's label.
class livechance : public Component {
  protected:
    void start() override;
};

}  // namespace pp
