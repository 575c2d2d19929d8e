#pragma once

#include "engine/core/engine.h"

namespace pp {

struct GuardDay2Options {
    int racers = 8;
    int steps = 6;
};

// The second guard day: a bridge of glass steps over a pit, seen from a tower past its far end.
void build_guard_day2_scene(Engine& engine, const GuardDay2Options& options = {});

}  // namespace pp
