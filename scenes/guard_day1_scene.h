#pragma once

#include "engine/core/engine.h"

namespace pp {

struct GuardDay1Options {
    // Racers in the crowd (the day has 36; benchmarks try more).
    int racers = 36;
};

// The first guard day: a red-light field seen from the guard's post behind the doll.
void build_guard_day1_scene(Engine& engine, const GuardDay1Options& options = {});

}  // namespace pp
