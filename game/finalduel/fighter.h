#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"

namespace pp {

// A fighter's health: the image found by following child indices down from the fighter's object
// (the player's sits at 2 → 0 → 0, the boss's at 1 → 0 → 0). Null when the scene lacks it.
Image* health_image(const GameObject* fighter, std::initializer_list<int> path);

// Plays an animation state on a fighter, at a playback speed when one is given (negative keeps
// the current speed).
void play_state(GameObject& fighter, std::string_view state, float speed = -1.0f);

// One kick: "kick1" to "kick3" drawn at random, from its start, at double speed.
void play_random_kick(GameObject& fighter);

// Takes `amount` off a health image; no image, no harm.
void take_health(Image* health, float amount);

}  // namespace pp
