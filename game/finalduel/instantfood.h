#pragma once

#include "engine/core/engine.h"

namespace pp {

// A food item on the run's track: at the start it moves to a random place across the track; the
// character eats it on contact.
class instantfood : public Component {
  public:
    // Where across the track food may land (inside the character's steering range).
    static constexpr float k_min_x = -4.5f;
    static constexpr float k_max_x = 2.0f;

  protected:
    void start() override;

  private:
    [[maybe_unused]] Vec3 v{0.0f};  // declared; the level does not use it
};

}  // namespace pp
