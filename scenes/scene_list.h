#pragma once

#include "engine/core/scene.h"

namespace pp {

// The build order of the game's scenes: 0 boot, 1 to 7 the seven levels, then the guard scenes.
void register_scenes(SceneList& list);

// Scene builders, one per scene.
void build_boot_scene(Engine& engine);
void build_level_placeholder(Engine& engine, int level_index, const char* title);

}  // namespace pp
