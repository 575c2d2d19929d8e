#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 5: marbles.
void build_marbles_scene(Engine& engine);

}  // namespace pp
