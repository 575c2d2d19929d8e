#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pp {

// The longest run the command line accepts, in simulated seconds (a day).
constexpr double k_max_seconds = 86400.0;

// The command line of the game and its headless runner.
struct Options {
    bool headless = false;
    std::string scene;  // number or name; empty: the boot scene
    double seconds = 10.0;
    bool seconds_given = false;
    int fps = 60;
    std::optional<std::uint64_t> seed;
    std::string data_dir;
    std::string config_file;
    std::vector<std::pair<std::string, std::int32_t>> set_ints;
    std::vector<std::pair<std::string, std::string>> set_strings;
    std::string input_file;
    std::string record_file;  // a window session's input, written as a replayable script
    bool trace = false;
    bool dump = false;
    bool dump_settings = false;
    bool list_scenes = false;
    std::string screenshot;
    double screenshot_at = 0.0;
    bool screenshot_at_given = false;
    bool debug_keys = false;
    bool debug_keys_given = false;
    bool help = false;
    int width = 540;
    int height = 960;
    // In a window: a file that gets one line per shown frame (its timings), written at the end.
    std::string frame_times;
    // The share of the screen's size the 3D world is drawn at; 0 chooses it from the frame time
    // where that pays (in a window; pictures are taken at the full size unless a scale is
    // given). `auto` asks for the choice on any renderer.
    float render_scale = 0.0f;
    bool render_scale_auto = false;
};

// Parses argv; on a bad option returns nothing and a one-line reason.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
const char* usage_text();

}  // namespace pp
