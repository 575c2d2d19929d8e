#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "game/tugofwar/rhythm_player.h"
#include "support/glass_preview.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::TempDir;

std::string at(double t, const std::string& action) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.4f ", t);
    return stamp + action + "\n";
}

// --- one way to play each level, the same inputs at the same times at every frame rate ----------

// Red light at seed 3: run in each green phase, stand through each red one.
std::string red_light(int /*seed*/) {
    const double greens[][2] = {{0.82, 5.25}, {12.58, 15.95}, {22.15, 24.95}, {30.78, 33.17}, {38.8, 40.85}};
    std::string s = at(0.5, "press Okay");
    for (const auto& g : greens) {
        s += at(g[0], "stick 0 1") + at(g[1], "stick 0 0");
    }
    return s;
}

// The kick fight from where it starts: stand and kick once a second, as long as the player
// surely stands.
std::string kick_fight(int /*seed*/) {
    std::string s = at(0.5, "press btnstart2");
    for (double t = 1.0; t < 15.0; t += 1.0) {
        s += at(t, "press kicking");
    }
    return s;
}

// Tug of war: the rhythm player's taps, recorded at 60 frames a second.
std::string tug_of_war(int seed) {
    testing::RhythmPlayer player(static_cast<std::uint64_t>(seed));
    return player.play(45.0).script;
}

// The bridge: the sides its preview lit, one tap a step.
std::string glass_bridge(int seed) {
    return testing::bridge_crossing(testing::bridge_safe_sides(seed));
}

// Dalgona: the first box, then short strokes (hold 2 s, rest 0.3 s), never into the hold limit.
std::string dalgona(int /*seed*/) {
    std::string s = at(0.5, "tap 0.31 0.54") + at(2.5, "press btn_start_game");
    for (double t = 3.0; t < 28.0; t += 2.3) {
        s += at(t, "down 0.5 0.3") + at(t + 2.0, "up 0.5 0.3");
    }
    return s;
}

// Marbles: a throw while the power bar's marker is in the green band.
std::string marbles(int seed) {
    return at(0.5, "press btnstartlvl5") + at(1.41 + 0.002 * (seed - 1), "press multicoins");
}

// The final duel: start, keep to the middle, kick twice a second from the arena on.
std::string final_duel(int /*seed*/) {
    std::string s = at(0.5, "tap 0.5 0.3");
    for (double t = 12.0; t < 24.0; t += 0.5) {
        s += at(t, "press kicking");
    }
    return s;
}

struct Level {
    const char* name;
    int scene;
    int level;  // the stored level index the scene expects
    double seconds;
    std::function<std::string(int)> script;
    std::vector<int> seeds;
    const char* won;
    const char* lost;
    bool skilled;  // the script wins at 60 frames a second
};

const Level k_levels[] = {
    {"RedLight", 1, 0, 52.0, red_light, {3}, "# sound win 1.00", "# sound lose 1.00", true},
    {"KickFight", 2, 1, 72.0, kick_fight, {1, 2, 3}, "# sound win 1.00", "# sound lose 1.00", false},
    {"TugOfWar", 3, 2, 50.0, tug_of_war, {1, 2, 3}, "# sound win 1.00", "# sound lose 1.00", true},
    {"GlassBridge", 4, 3, 24.0, glass_bridge, {1, 2, 3}, "wiin", "# sound lose 1.00", true},
    {"Dalgona", 5, 4, 50.0, dalgona, {1, 2, 3}, "you won", "# sound lose 1.00", true},
    {"Marbles", 6, 5, 12.0, marbles, {1, 2, 3}, "# sound win 1.00", "# sound lose 1.00", true},
    {"FinalDuel", 7, 6, 40.0, final_duel, {1, 2, 3}, "# sound win 1.00", "# sound lose 1.00", false},
};

void PrintTo(const Level& level, std::ostream* os) {
    *os << level.name;
}

struct Outcome {
    bool won = false;
    bool lost = false;
    bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
    return o.won ? (o.lost ? "won and lost" : "won") : (o.lost ? "lost" : "undecided");
}

Outcome play(const Level& level, int seed, int fps, const std::string& script) {
    TempDir data;
    const GameRun r =
        testing::play_scene(data, level.scene, static_cast<std::uint64_t>(seed), level.seconds, script,
                            {"--fps", std::to_string(fps), "--set", "firsttime=0", "--set",
                             "level=" + std::to_string(level.level)});
    EXPECT_EQ(r.status, 0) << r.err;
    return Outcome{r.trace_time(level.won) >= 0.0, r.trace_time(level.lost) >= 0.0};
}

class FrameRates : public ::testing::TestWithParam<std::tuple<Level, int>> {};

// The same inputs at the same times end the same way at 60 frames a second and at this rate,
// five frames a second included.
TEST_P(FrameRates, TheSameInputsEndTheSameWay) {
    const auto& [level, fps] = GetParam();
    // The scripts first: one that plays the level in this process needs the process's one engine.
    std::vector<std::string> scripts;
    for (const int seed : level.seeds) {
        scripts.push_back(level.script(seed));
    }
    std::vector<std::future<std::pair<Outcome, Outcome>>> runs;
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        runs.push_back(std::async(std::launch::async, [&level, &scripts, k, fps = fps] {
            const int seed = level.seeds[k];
            return std::make_pair(play(level, seed, 60, scripts[k]), play(level, seed, fps, scripts[k]));
        }));
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto [base, here] = runs[k].get();
        const int seed = level.seeds[k];
        EXPECT_TRUE(base.won || base.lost) << "seed " << seed << ": the level ends within the run";
        if (level.skilled) {
            EXPECT_TRUE(base.won && !base.lost) << "seed " << seed << ": " << describe(base) << " at 60 fps";
        }
        EXPECT_EQ(here, base) << "seed " << seed << ": " << describe(here) << " at " << fps << " fps, "
                              << describe(base) << " at 60";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FrameRates, ::testing::Combine(::testing::ValuesIn(k_levels), ::testing::Values(5, 30, 120, 240)),
    [](const auto& p) {
        return std::string(std::get<0>(p.param).name) + "At" + std::to_string(std::get<1>(p.param)) + "fps";
    });

}  // namespace
}  // namespace pp
