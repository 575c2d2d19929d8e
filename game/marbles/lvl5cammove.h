#pragma once

#include "engine/core/engine.h"

namespace pp {

// The marbles camera: keeps its offset from the throw spot and eases after the marble in play.
class lvl5cammove : public Component {
  public:
    bool followmbl = false;  // set by the first throw and by reaching the goal; never cleared

  protected:
    void start() override;
    void fixed_update() override;

  private:
    Vec3 startpos{0.0f};
    Vec3 offset{0.0f};
};

}  // namespace pp
