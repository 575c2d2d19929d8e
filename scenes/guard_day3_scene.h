#pragma once

#include "engine/core/engine.h"

namespace pp {

struct GuardDay3Options {
    // Contestants in the crowd.
    int crowd = 12;
};

// The third guard day: a crowd standing about on a playground, seen from a tower.
void build_guard_day3_scene(Engine& engine, const GuardDay3Options& options = {});

}  // namespace pp
