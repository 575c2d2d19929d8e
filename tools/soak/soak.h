#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pp::soak {

// Random play of the whole game: a seeded script generator and a driver that runs the game
// binary headless on each seed and checks what a player would call broken.
struct SoakOptions {
    std::string binary;  // the game binary
    std::uint64_t first_seed = 1;
    int seeds = 20;
    double seconds = 60.0;  // simulated seconds per run
    // Where runs start: the boot plays the level chain as far as random play gets; "all" is every
    // scene the binary lists.
    std::vector<std::string> scenes{"all"};
    std::string work_dir;       // scratch folder (a temporary one when empty)
    bool replay_check = false;  // run each first seed twice and compare the traces
};

struct RunResult {
    std::uint64_t seed = 0;
    std::string scene;
    bool ok = false;
    std::string problem;                   // why not ok, one line
    std::vector<int> scenes_reached;       // in order of arrival, from the "# scene N" trace lines
    std::vector<std::string> error_lines;  // the run's "ERROR ..." trace lines
};

// A script of random play over `seconds`: taps and drags anywhere (buttons included), the stick,
// movement and other keys, the secondary button, pauses and resumes. The same seed gives the
// same script.
std::string make_script(std::uint64_t seed, double seconds);

// Runs the game once and checks it: exit 0, no signal, no sanitizer report, the start scene
// reached and, with the replay check, the same trace again from the same seed and script.
RunResult run_one(const SoakOptions& options, std::uint64_t seed, const std::string& scene);

// The start scenes of `options`, with "all" asked of the binary's --list-scenes.
std::vector<std::string> start_scenes(const SoakOptions& options);

// Every seed on every start scene; prints one line per failure, the scenes reached, the distinct
// error lines seen and a closing count on `out`.
// Returns the number of failed runs.
int run_soak(const SoakOptions& options, std::FILE* out);

}  // namespace pp::soak
