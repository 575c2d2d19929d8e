#pragma once

#include "engine/core/engine.h"

namespace pp {

struct PlayerMarkerLook {
    float ring_radius = 0.62f;
    // The arrow's tip over the character's feet, and the arrow's size.
    float arrow_height = 2.35f;
    float arrow_scale = 1.0f;
    // The "YOU" tag over the arrow on the screen, on this canvas (none without one).
    GameObject* hud_canvas = nullptr;
};

// "This is you", the same on every level: a yellow ring at the feet, a yellow arrow over the head
// and, on a HUD canvas, a "YOU" tag that follows the character on the screen.
void build_player_marker(Engine& e, GameObject& player, const PlayerMarkerLook& look = {});

}  // namespace pp
