#pragma once

#include "engine/core/engine.h"

namespace pp {

// Level index 3: glass bridge.
void build_glassbridge_scene(Engine& engine);

}  // namespace pp
