#pragma once

#include "engine/math/vec.h"

// The final duel's scene values, shared by its builder, its tests and its benchmarks.
namespace pp::finalduel {

// The track runs along +z from the start at z = 0; its middle is the middle of the steering range.
inline constexpr float k_track_x = -0.75f;
inline constexpr float k_track_half_width = 5.2f;
inline constexpr float k_run_speed = 8.0f;
// Steering: a drag of one pixel per step moves the runner by 0.02 × 7 × 0.14 ≈ 0.02 units, so a
// drag across a 540-pixel-wide screen crosses the track and a little more.
inline constexpr float k_steer_speed = 7.0f;

inline constexpr int k_food_count = 10;
inline constexpr float k_first_food_z = 10.0f;
inline constexpr float k_food_spacing = 7.0f;
inline constexpr float k_food_radius = 0.45f;

// The gate that starts the duel, and where the boss waits.
inline constexpr float k_arena_z = 82.0f;
inline constexpr float k_boss_z = 90.0f;

// The health the runner sets out with; every apple eaten adds 0.05, so all ten fill the bar.
inline constexpr float k_player_start_health = 0.5f;

// The fight seen from the side, a little from the runner's end, so the two stand apart on screen.
inline constexpr Vec3 k_fight_camera{k_track_x + 5.6f, 2.4f, k_boss_z - 2.6f};
inline constexpr Vec3 k_fight_look{k_track_x, 1.3f, k_boss_z - 0.6f};

}  // namespace pp::finalduel
