#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 1: kick fight.
void build_kickfight_scene(Engine& engine);

}  // namespace pp
