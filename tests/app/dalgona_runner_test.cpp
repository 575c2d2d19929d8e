#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// Where the four boxes stand on the screen at the start (fractions from the bottom left).
const char* const k_box_taps[] = {"0.31 0.54", "0.69 0.54", "0.30 0.34", "0.70 0.34"};

// Chooses a box, waits for the lid to come off and presses the start button.
std::string opening(int box, double at = 0.5) {
    return std::to_string(at) + " tap " + k_box_taps[box] + "\n" + std::to_string(at + 2.0) +
           " press btn_start_game\n";
}

// Short strokes: hold 2 s (the warning starts at 2.5 s), rest 0.3 s, until `until`.
std::string short_strokes(double from, double until) {
    std::string s;
    for (double t = from; t < until; t += 2.3) {
        s += std::to_string(t) + " down 0.5 0.3\n" + std::to_string(t + 2.0) + " up 0.5 0.3\n";
    }
    return s;
}

GameRun play(std::uint64_t seed, const std::string& script, double seconds,
             std::vector<std::string> extra = {}) {
    TempDir data;
    return testing::play_scene(data, 5, seed, seconds, script, extra);
}

// The name of the candy shown at the end of a run ("candy_star" ...), from its dump.
std::string shown_candy(const nlohmann::json& node) {
    if (node.is_object()) {
        const std::string name = node.value("name", "");
        if (node.value("active", false) && name.rfind("candy_", 0) == 0 && name != "candy_seat") {
            return name;
        }
        if (node.contains("active") && !node.value("active", false)) {
            return "";
        }
        for (const char* key : {"scenes", "objects", "children"}) {
            if (node.contains(key)) {
                if (std::string n = shown_candy(node[key]); !n.empty()) {
                    return n;
                }
            }
        }
    } else if (node.is_array()) {
        for (const auto& n : node) {
            if (std::string found = shown_candy(n); !found.empty()) {
                return found;
            }
        }
    }
    return "";
}

TEST(DalgonaRunner, ShortStrokesCarveEveryShapeOnEverySeedWellWithinTheCountdown) {
    std::set<std::string> shapes;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const int box = static_cast<int>(seed % 4);
        const GameRun r = play(seed, opening(box) + short_strokes(3.0, 40.0), 33.0, {"--dump"});
        ASSERT_EQ(r.status, 0) << r.err;
        const double won = r.trace_time("you won");
        EXPECT_GT(won, 10.0) << "seed " << seed;
        EXPECT_LT(won, 28.0) << "seed " << seed;
        EXPECT_LT(r.trace_time("timeout"), 0.0) << "seed " << seed;
        EXPECT_LT(r.trace_time("lose timeout"), 0.0) << "seed " << seed;
        EXPECT_NEAR(r.trace_time("# sound win 1.00"), won, 0.001) << "seed " << seed;
        const std::string candy = shown_candy(dump_of(r.out));
        EXPECT_FALSE(candy.empty()) << "seed " << seed;
        shapes.insert(candy);
    }
    EXPECT_EQ(shapes,
              (std::set<std::string>{"candy_circle", "candy_triangle", "candy_star", "candy_umbrella"}));
}

TEST(DalgonaRunner, OneLongHoldBreaksTheCandyOnEverySeed) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const GameRun r = play(seed, opening(static_cast<int>(seed % 4)) + "3.0 down 0.5 0.3\n", 11.0);
        ASSERT_EQ(r.status, 0) << r.err;
        const double broke = r.trace_time("timeout");
        EXPECT_NEAR(broke, 7.0, 0.05) << "seed " << seed;
        EXPECT_NEAR(r.trace_time("# sound lose 1.00") - broke, 3.0, 0.05) << "seed " << seed;
        EXPECT_LT(r.trace_time("you won"), 0.0) << "seed " << seed;
    }
}

TEST(DalgonaRunner, DoingNothingRunsOutOfTimeOnEverySeed) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const GameRun r = play(seed, opening(static_cast<int>(seed % 4)), 49.0);
        ASSERT_EQ(r.status, 0) << r.err;
        const double out = r.trace_time("lose timeout");
        // 40 counts of a second after the start button at 2.5 s.
        EXPECT_GT(out, 42.45) << "seed " << seed;
        EXPECT_LT(out, 42.6) << "seed " << seed;
        EXPECT_LT(r.trace_time("you won"), 0.0) << "seed " << seed;
        // The loss sounds when its panel shows, 3.5 s after the count ran out.
        EXPECT_NEAR(r.trace_time("# sound lose 1.00"), out + 3.5, 0.05) << "seed " << seed;
    }
}

// --- each strategy over seeds the level was not tuned on -----------------------------------

constexpr std::uint64_t k_proof_seed = 101;

std::string at(double t, const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", t);
    return stamp + what + "\n";
}

// Hammering: a tap every tenth of a second, never holding.
std::string hammering(double from, double until) {
    std::string s;
    for (double t = from; t < until; t += 0.1) {
        s += at(t, "tap 0.5 0.3");
    }
    return s;
}

// Short strokes, but the finger slides across the screen while it holds.
std::string sliding(double from, double until) {
    std::string s;
    for (double t = from; t < until; t += 2.3) {
        s += at(t, "down 0.3 0.3");
        for (int k = 1; k <= 10; ++k) {
            s += at(t + 0.15 * k, "move " + std::to_string(0.3 + 0.04 * k) + " 0.3");
        }
        s += at(t + 2.0, "up 0.7 0.3");
    }
    return s;
}

// Strokes of random length (0.5 to 6 s) with random rests (0.05 to 0.8 s), never looking.
std::string random_strokes(std::uint64_t seed, double from, double until) {
    std::string s;
    std::uint64_t x = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&x] {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(x >> 11) / 9007199254740992.0;
    };
    for (double t = from; t < until;) {
        const double hold = 0.5 + 5.5 * next();
        s += at(t, "down 0.5 0.3") + at(t + hold, "up 0.5 0.3");
        t += hold + 0.05 + 0.75 * next();
    }
    return s;
}

struct DalgonaStyle {
    const char* name;
    std::string (*strokes)(std::uint64_t seed);
    int fps;
    int fewest_wins;
    int most_wins;
};

class DalgonaStyles : public ::testing::TestWithParam<DalgonaStyle> {};

// Short, steady strokes win at any frame rate; holding on, hammering, sliding the finger and
// strokes of random length break the candy or run out of time.
TEST_P(DalgonaStyles, OnlyShortSteadyStrokesCarveTheCandy) {
    const DalgonaStyle& style = GetParam();
    int wins = 0;
    int ends = 0;
    for (std::uint64_t seed = k_proof_seed; seed < k_proof_seed + 20; ++seed) {
        const GameRun r = play(seed, opening(static_cast<int>(seed % 4)) + style.strokes(seed), 47.0,
                               {"--fps", std::to_string(style.fps)});
        ASSERT_EQ(r.status, 0) << r.err;
        const bool won = r.trace_time("you won") > 0.0;
        const bool lost = r.trace_time("you lose") > 0.0 || r.trace_time("lose timeout") > 0.0;
        EXPECT_FALSE(won && lost) << "seed " << seed << ": a level ends once";
        wins += won && !lost;
        ends += won != lost;
    }
    std::printf("%s: %d of 20 won\n", style.name, wins);
    EXPECT_EQ(ends, 20);
    EXPECT_GE(wins, style.fewest_wins);
    EXPECT_LE(wins, style.most_wins);
}

std::string skilled(std::uint64_t) {
    return short_strokes(3.0, 44.0);
}
std::string passive(std::uint64_t) {
    return "";
}
std::string holding(std::uint64_t) {
    return "3.0 down 0.5 0.3\n";
}
std::string hammer(std::uint64_t) {
    return hammering(3.0, 44.0);
}
std::string slide(std::uint64_t) {
    return sliding(3.0, 44.0);
}
std::string random_play(std::uint64_t seed) {
    return random_strokes(seed, 3.0, 44.0);
}

INSTANTIATE_TEST_SUITE_P(Players, DalgonaStyles,
                         ::testing::Values(DalgonaStyle{"ShortStrokes5", skilled, 5, 20, 20},
                                           DalgonaStyle{"ShortStrokes30", skilled, 30, 20, 20},
                                           DalgonaStyle{"ShortStrokes60", skilled, 60, 20, 20},
                                           DalgonaStyle{"ShortStrokes120", skilled, 120, 20, 20},
                                           DalgonaStyle{"ShortStrokes240", skilled, 240, 20, 20},
                                           DalgonaStyle{"Passive", passive, 60, 0, 0},
                                           DalgonaStyle{"Holding", holding, 60, 0, 0},
                                           DalgonaStyle{"Hammering", hammer, 60, 0, 0},
                                           DalgonaStyle{"Hammering240", hammer, 240, 0, 0},
                                           DalgonaStyle{"Sliding", slide, 60, 0, 0},
                                           DalgonaStyle{"RandomStrokes", random_play, 60, 0, 6}),
                         [](const auto& p) { return std::string(p.param.name); });

class DalgonaClock : public ::testing::TestWithParam<int> {};

// The 40 counts last 40 s at any frame rate.
TEST_P(DalgonaClock, FortyCountsAreFortySeconds) {
    const GameRun r = play(k_proof_seed, opening(1), 46.0, {"--fps", std::to_string(GetParam())});
    ASSERT_EQ(r.status, 0) << r.err;
    const double frame = 1.0 / GetParam();
    // The start button is pressed at 2.5 s, in the frame that holds that moment.
    EXPECT_GT(r.trace_time("lose timeout"), 2.5 + 40.0 - frame);
    EXPECT_LT(r.trace_time("lose timeout"), 2.5 + 40.0 + 2.0 * frame + 0.02);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, DalgonaClock, ::testing::Values(5, 30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

TEST(DalgonaRunner, TheBootWithTheStoredLevelLeadsToAPlayableDalgona) {
    TempDir data;
    // The boot's interstitial at 8 s takes the input until it is closed.
    const std::string script = "9.0 press ad_close\n" + opening(0, 9.5) + "12.0 down 0.5 0.3\n";
    const GameRun r =
        run_game({"--headless", "--seed", "3", "--seconds", "17", "--data", data.str(), "--set",
                  "firsttime=0", "--set", "level=4", "--input", data.write("boot.txt", script), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 5 dalgona"), 8.4);
    EXPECT_NEAR(r.trace_time("timeout"), 16.0, 0.05);
}

TEST(DalgonaRunner, AWinLeadsOnToTheNextLevel) {
    const GameRun r = play(4, opening(1) + short_strokes(3.0, 28.0) + "33.0 press nextlvl\n", 34.0,
                           {"--set", "firsttime=0", "--set", "level=4", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 6 marbles"), r.trace_time("you won"));
    EXPECT_TRUE(r.has_line("level=5"));
}

struct RetryCase {
    const char* name;
    int live;
    const char* scene_line;
    const char* level_after;
    const char* live_after;
};

class DalgonaRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(DalgonaRetry, ALossFollowsTheRetryTable) {
    const RetryCase& c = GetParam();
    const GameRun r = play(2, opening(2) + "3.0 down 0.5 0.3\n10.5 press btn_retry\n", 11.0,
                           {"--set", "firsttime=0", "--set", "level=4", "--set",
                            "live=" + std::to_string(c.live), "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The scene loaded after the retry (the level's own scene was also the first).
    double loaded = -1.0;
    for (const auto& l : r.lines()) {
        if (l.size() > 2 && l[0] == '[' && l.substr(l.find("] ") + 2) == c.scene_line) {
            loaded = std::atof(l.c_str() + 1);
        }
    }
    EXPECT_NEAR(loaded, 10.5, 0.05);
    EXPECT_GT(r.trace_time("# sound lose 1.00"), 0.0);
    EXPECT_TRUE(r.has_line(c.level_after));
    EXPECT_TRUE(r.has_line(c.live_after));
}

INSTANTIATE_TEST_SUITE_P(
    Tries, DalgonaRetry,
    ::testing::Values(RetryCase{"FirstTryAgain", 0, "# scene 5 dalgona", "level=4", "live=1"},
                      RetryCase{"LastTryBackToTheStart", 2, "# scene 1 redlight", "level=0", "live=0"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- in the window ------------------------------------------------------------------------------

struct Shades {
    int dark = 0;   // the carved crack's near-black brown
    int cream = 0;  // the box's floor, seen through the candy
};

// Takes a picture of a run at `at` seconds and counts the shades inside the opened candy.
Shades candy_shades(const std::string& script, double at) {
    TempDir data;
    const std::string png = (data.path() / "shot.png").string();
    const GameRun r = run_game({"--scene", "5", "--seed", "1", "--data", data.str(), "--input",
                                data.write("script.txt", script), "--screenshot", png, "--at",
                                std::to_string(at), "--seconds", std::to_string(at + 0.1)});
    EXPECT_EQ(r.status, 0) << r.err;
    Picture pic;
    std::string error;
    EXPECT_TRUE(read_png(png, pic, error)) << error;
    Shades s;
    if (pic.width != 540 || pic.height != 960) {
        ADD_FAILURE() << "the picture is " << pic.width << " x " << pic.height;
        return s;
    }
    // A square inside the candy's disc, which fills the middle of the screen once the box is open.
    for (int y = 360; y < 660; ++y) {
        for (int x = 120; x < 420; ++x) {
            const std::uint8_t* p = pic.at(x, y);
            s.dark += p[0] < 90 && p[1] < 60 && p[2] < 40 ? 1 : 0;
            s.cream += p[0] > 235 && p[1] > 230 && p[2] > 210 ? 1 : 0;
        }
    }
    return s;
}

TEST(DalgonaWindow, TheCandyCracksAlongTheCarvedLineAndShattersWhenItBreaks) {
    if (!testing::own_display()) {
        GTEST_SKIP() << "no display for the window";
    }
    const std::string carve = opening(0) + short_strokes(3.0, 10.0);
    const Shades intact = candy_shades(carve, 2.3);
    const Shades carved = candy_shades(carve, 9.8);
    // Just after the break, while the camera is still slow to leave.
    const Shades broken = candy_shades(opening(0) + "3.0 down 0.5 0.3\n", 7.1);
    EXPECT_GT(carved.dark, 3 * intact.dark + 300) << intact.dark << " dark pixels before carving";
    EXPECT_LT(carved.cream, 3 * intact.cream + 300) << "the carved candy is still whole";
    EXPECT_GT(broken.cream, 20 * intact.cream + 5000) << intact.cream << " cream pixels before the break";
}

}  // namespace
}  // namespace pp
