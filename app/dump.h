#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"

namespace pp {

// The loaded scenes' object trees: per object its name, tag, layer, active flag, world
// position, component type names and whether each is enabled, and children; the text of a
// label and the fill of an image.
nlohmann::json dump_scenes(Engine& engine);

}  // namespace pp
