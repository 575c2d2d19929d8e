#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"

namespace pp {

struct DalgonaCandyOptions {
    CandyShape shape = CandyShape::Circle;
    float radius = 2.0f;
    int check_points = 8;
    // How far the needle runs per second of holding.
    float needle_speed = 0.5f;
    float max_time = 4.0f;
    float vibrate_success = 0.5f;
    float vibrate_failure = 0.15f;
};

const char* candy_shape_name(CandyShape shape);

// A honeycomb candy lying flat under `parent` (its centre at the parent's origin), hidden, with
// its needle at the start of the outline: check points at even steps along the outline, the last
// one back at the start, the intact and carved look of each segment, and the shards its disc
// breaks into.
Level_5_Control_Dalgona& build_dalgona_candy(Engine& e, GameObject& parent,
                                             const DalgonaCandyOptions& options);

}  // namespace pp
