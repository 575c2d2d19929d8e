#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 2: tug of war.
void build_tugofwar_scene(Engine& engine);

}  // namespace pp
