#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 6: final duel.
void build_finalduel_scene(Engine& engine);

}  // namespace pp
