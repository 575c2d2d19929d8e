#pragma once

#include "engine/core/engine.h"

namespace pp {

struct RedLightOptions {
    // Computer contestants on the field (the level has 45; benchmarks try more).
    int contestants = 45;
};

// Level index 0: the field, the doll, the runner with its follow camera, the contestants, the HUD
// and the rating popup.
void build_redlight_scene(Engine& engine, const RedLightOptions& options = {});

}  // namespace pp
