#pragma once

#include <string>
#include <vector>

namespace pp {

// The program: parses the command line, then runs the game headless or in a window.
// Returns the exit status (0 normal, 2 bad option or input).
int run_program(const std::vector<std::string>& args);

#ifdef __EMSCRIPTEN__
// The same program in a browser page: makes the run, then hands its frames to the browser and
// returns. `ended` gets the exit status when the run ends (at once for a bad option).
void start_program_in_browser(const std::vector<std::string>& args, void (*ended)(int status));
#endif

// Called after the engine is gone and before the window closes (the sanitizer build's leak check:
// see main.cpp). None by default.
void set_before_window_closes(void (*hook)());

}  // namespace pp
