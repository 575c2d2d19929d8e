#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 6: the run down the track past the food, the arena with the boss, the run and fight
// cameras, the health bars over both fighters, the kick control and the HUD.
void build_finalduel_scene(Engine& engine);

}  // namespace pp
