#pragma once

#include "engine/core/engine.h"

namespace pp {

struct KickFightOptions {
    int fighters = 12;  // computer fighters
};

// Level index 1: kick fight.
void build_kickfight_scene(Engine& engine, const KickFightOptions& options = {});

}  // namespace pp
