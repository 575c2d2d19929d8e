#pragma once

#include <string>
#include <vector>

namespace pp {

// The program: parses the command line, then runs the game headless or in a window.
// Returns the exit status (0 normal, 2 bad option or input).
int run_program(const std::vector<std::string>& args);

// Called after the engine is gone and before the window closes (the sanitizer build's leak check:
// see main.cpp). None by default.
void set_before_window_closes(void (*hook)());

}  // namespace pp
