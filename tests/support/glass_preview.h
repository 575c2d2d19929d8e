#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp::testing {

// The bridge's steps and the safe side of each (0 left, 1 right) that its preview lights: -1 for
// a step with no lit panel in `dump`.
inline void bridge_lit_sides(const nlohmann::json& node, std::vector<int>& sides) {
    if (node.is_array()) {
        for (const auto& n : node) {
            bridge_lit_sides(n, sides);
        }
        return;
    }
    if (!node.is_object()) {
        return;
    }
    const std::string name = node.value("name", "");
    if (name.rfind("glass_", 0) == 0 && name.size() > 6 && node.value("material", "") == "glass_preview") {
        const int step = name[6] - '0';
        if (step >= 0 && step < static_cast<int>(sides.size())) {
            sides[static_cast<std::size_t>(step)] = name.find("_left") != std::string::npos ? 0 : 1;
        }
    }
    for (const char* key : {"scenes", "objects", "children"}) {
        if (node.contains(key)) {
            bridge_lit_sides(node[key], sides);
        }
    }
}

inline std::vector<int> bridge_lit_sides(const nlohmann::json& dump) {
    std::vector<int> sides(7, -1);
    bridge_lit_sides(dump, sides);
    return sides;
}

// What a player who watched the bridge's preview (scene 4 played from its start) remembers, read
// off the moment every safe panel is lit.
inline std::vector<int> bridge_safe_sides(int seed) {
    TempDir data;
    const GameRun r = play_scene(data, 4, static_cast<std::uint64_t>(seed), 5.4, "", {"--dump"});
    return bridge_lit_sides(dump_of(r.out));
}

// Presses start once the camera has settled, taps the given side of every step once every 0.9 s
// (the first pair shows a little further off), then the finish.
inline std::string bridge_crossing(const std::vector<int>& sides) {
    std::ostringstream s;
    s << 7.2 << " press btn_start\n";
    double t = 7.3;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        s << t << " tap " << (sides[k] == 0 ? 0.34 : 0.66) << ' ' << (k == 0 ? 0.56 : 0.515) << '\n';
        t += 0.9;
    }
    s << t << " tap 0.5 0.55\n";
    return s.str();
}

}  // namespace pp::testing
