#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 4: dalgona.
void build_dalgona_scene(Engine& engine);

}  // namespace pp
