#pragma once

#include <vector>

#include "game/shell/Sounds.h"

namespace pp {

// The sound table of the contestant chain: one synthesised clip per named sound ("click",
// "start", "enem", "red", "search", "fire1", "fire2", "hit1", "hit2", "lose", "win",
// "collect_cube"). Clips are made once per process and shared.
std::vector<Sounds> make_sound_table();

}  // namespace pp
