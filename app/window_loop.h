#pragma once

#include "app/input_script.h"
#include "app/options.h"
#include "engine/core/engine.h"

namespace pp {

// Runs the game in an SDL window until it is closed (or, with --screenshot, until the picture is
// taken; with --seconds, until that much simulated time has passed). Returns the exit status.
int run_window(Engine& engine, const Options& options, ScriptPlayer* script);

}  // namespace pp
