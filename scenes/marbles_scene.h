#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 5: marbles.
void build_marbles_scene(Engine& engine);

// The marbles pit, for tests and benchmarks: the throw spot, the goal and the inner faces of the
// low walls that keep every marble in.
struct MarblesLayout {
    static constexpr float k_spawn_height = 0.45f;
    static constexpr float k_goal_z = 6.1f;
    static constexpr float k_goal_radius = 0.3f;  // of the goal's trigger, centred on the ground
    static constexpr float k_marble_radius = 0.2f;
    static constexpr float k_marble_mass = 5.0f;
    static constexpr float k_half_width = 3.0f;
    static constexpr float k_back_z = -1.5f;
    static constexpr float k_front_z = 11.0f;
};

}  // namespace pp
