#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/finalduel_scene_values.h"
#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;
namespace fd = finalduel;

// The headless screen is 540 pixels wide; a drag of one pixel moves the runner this far.
constexpr double k_units_per_pixel = 0.02 * fd::k_steer_speed * (fd::k_steer_speed * 0.02);
constexpr double k_screen_width = 540.0;
// The first tap, and the kick control pressed a moment after the runner reaches the boss.
constexpr double k_tap = 0.5;
constexpr double k_first_kick = 12.2;

std::vector<std::string> base_args(const TempDir& data, int seed, double seconds) {
    auto args = testing::headless_args(7, static_cast<std::uint64_t>(seed), seconds, data.str());
    args.insert(args.end(), {"--set", "firsttime=0", "--set", "level=6", "--dump"});
    return args;
}

// Every object of a dump, depth first.
void collect(const nlohmann::json& node, std::vector<const nlohmann::json*>& out) {
    if (node.is_array()) {
        for (const auto& n : node) {
            collect(n, out);
        }
        return;
    }
    if (!node.is_object()) {
        return;
    }
    if (node.contains("name")) {
        out.push_back(&node);
    }
    for (const char* key : {"scenes", "objects", "children"}) {
        if (node.contains(key)) {
            collect(node[key], out);
        }
    }
}

std::vector<const nlohmann::json*> named(const nlohmann::json& dump, const std::string& prefix) {
    std::vector<const nlohmann::json*> all;
    collect(dump, all);
    std::vector<const nlohmann::json*> out;
    for (const auto* n : all) {
        if (n->value("name", "").rfind(prefix, 0) == 0) {
            out.push_back(n);
        }
    }
    return out;
}

// The fill of the image so named under a fighter's object.
double fill_under(const nlohmann::json& dump, const std::string& fighter, const std::string& image) {
    for (const auto* f : named(dump, fighter)) {
        if (f->value("name", "") != fighter) {
            continue;
        }
        std::vector<const nlohmann::json*> below;
        collect((*f)["children"], below);
        for (const auto* n : below) {
            if (n->value("name", "") == image && n->contains("fill")) {
                return (*n)["fill"].get<double>();
            }
        }
    }
    return -1.0;
}

// Where the food lies across the track once the level has started, nearest first.
std::vector<double> food_x(int seed) {
    TempDir data;
    const GameRun r = run_game(base_args(data, seed, 0.1));
    std::vector<double> xs;
    const nlohmann::json dump = dump_of(r.out);
    for (const auto* n : named(dump, "food")) {
        xs.push_back((*n)["position"][0].get<double>());
    }
    return xs;
}

// A drag by `dx` units across the track, from `at` on: press, slide eight pixels a frame, lift.
void drag(std::ostringstream& s, double at, double dx) {
    const double pixels = dx / k_units_per_pixel;
    const double from = 0.5 - pixels / k_screen_width / 2.0;
    const int frames = std::max(1, static_cast<int>(std::ceil(std::abs(pixels) / 8.0)));
    s << at << " down " << from << " 0.3\n";
    for (int i = 1; i <= frames; ++i) {
        s << at + i / 60.0 << " move " << from + pixels / k_screen_width * i / frames << " 0.3\n";
    }
    s << at + (frames + 2) / 60.0 << " up " << from + pixels / k_screen_width << " 0.3\n";
}

// Taps the kick control from `from` on, twice a second, as a player keeps at it.
void kick(std::ostringstream& s, double from, double until) {
    for (double t = from; t < until; t += 0.5) {
        s << t << " press kicking\n";
    }
}

// The skilled player: lines up with each apple in the gap after the one before, then kicks from
// `first_kick` on.
std::string skilled(const std::vector<double>& food, double first_kick = k_first_kick) {
    std::ostringstream s;
    s << k_tap << " tap 0.5 0.3\n";
    double x = fd::k_track_x;
    for (std::size_t k = 0; k < food.size(); ++k) {
        const double reach =
            k_tap + (fd::k_first_food_z + fd::k_food_spacing * static_cast<double>(k)) / fd::k_run_speed;
        drag(s, reach - 0.8, food[k] - x);
        x = food[k];
    }
    kick(s, first_kick, 24.0);
    return s.str();
}

// A player who keeps off every apple (they lie left of x = 2) at the right edge, then kicks.
std::string no_food() {
    std::ostringstream s;
    s << k_tap << " tap 0.5 0.3\n";
    // Twice: the edge holds the runner back as it comes near, so one drag stops short of it.
    drag(s, 0.7, 3.0 - fd::k_track_x);
    drag(s, 1.4, 3.0 - fd::k_track_x);
    kick(s, k_first_kick, 20.0);
    return s.str();
}

struct Outcome {
    bool won = false;
    bool lost = false;
    bool lose_sound = false;
    int eaten = 0;
};

Outcome play(int seed, const std::string& script, double seconds, int fps = 60) {
    TempDir data;
    std::vector<std::string> args = base_args(data, seed, seconds);
    args.insert(args.end(), {"--input", data.write("play.txt", script), "--fps", std::to_string(fps)});
    const GameRun r = run_game(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = dump_of(r.out);
    Outcome o;
    // A win is the win sound over an empty boss's bar.
    o.won = r.trace_time("# sound win 1.00") > 0.0 && fill_under(dump, "boss", "health") == 0.0;
    o.lose_sound = r.trace_time("# sound lose 1.00") > 0.0;
    o.lost = !o.won && (o.lose_sound || fill_under(dump, "player", "powerbar") == 0.0);
    o.eaten = fd::k_food_count - static_cast<int>(named(dump, "food").size());
    return o;
}

// Plays one strategy on twenty seeds from `from`, four runs at a time.
std::vector<Outcome> over_seeds(const std::function<std::string(int)>& script, double seconds, int from = 1,
                                int fps = 60) {
    std::vector<Outcome> out(20);
    for (int first = from; first < from + 20; first += 4) {
        std::vector<std::future<Outcome>> runs;
        for (int seed = first; seed < first + 4; ++seed) {
            runs.push_back(
                std::async(std::launch::async, [&, seed] { return play(seed, script(seed), seconds, fps); }));
        }
        for (int k = 0; k < 4; ++k) {
            out[static_cast<std::size_t>(first - from + k)] = runs[static_cast<std::size_t>(k)].get();
        }
    }
    return out;
}

TEST(FinalDuelRunner, ASkilledPlayerWhoEatsAndKicksBeatsTheBossOnNearlyEverySeed) {
    const auto results = over_seeds([](int seed) { return skilled(food_x(seed)); }, 20.0);
    int wins = 0;
    for (std::size_t k = 0; k < results.size(); ++k) {
        wins += results[k].won ? 1 : 0;
        EXPECT_GE(results[k].eaten, 8) << "seed " << k + 1;
    }
    std::printf("skilled: %d wins of 20\n", wins);
    EXPECT_GE(wins, 18);
}

TEST(FinalDuelRunner, APlayerWhoNeverKicksLosesOnEverySeed) {
    std::string script = std::to_string(k_tap) + " tap 0.5 0.3\n";
    const auto results = over_seeds([&](int) { return script; }, 40.0);
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_TRUE(results[k].lose_sound) << "seed " << k + 1;
        EXPECT_FALSE(results[k].won) << "seed " << k + 1;
    }
}

// The boss squares up before its first kick: a first-timer who finds KICK four seconds late
// still wins some fights, though far fewer than one who kicks at once.
TEST(FinalDuelRunner, APlayerWhoEatsEverythingButKicksFourSecondsLateWinsSomeFights) {
    const auto results = over_seeds([](int seed) { return skilled(food_x(seed), k_first_kick + 4.0); }, 24.0);
    int wins = 0;
    for (const Outcome& o : results) {
        EXPECT_TRUE(o.won || o.lost);
        wins += o.won ? 1 : 0;
    }
    std::printf("late kicker: %d wins of 20\n", wins);
    EXPECT_GE(wins, 3);
    EXPECT_LE(wins, 16);
}

TEST(FinalDuelRunner, APlayerWhoEatsNothingCanStillWinWithGoodKicking) {
    const auto results = over_seeds([](int) { return no_food(); }, 20.0);
    int wins = 0;
    for (const Outcome& o : results) {
        EXPECT_EQ(o.eaten, 0);
        EXPECT_TRUE(o.won || o.lost);
        wins += o.won ? 1 : 0;
    }
    std::printf("no food: %d wins of 20\n", wins);
    // Without food the bar starts at 0.7 against twelve kicks of 0.025 to 0.1: a few seeds in 20.
    EXPECT_GE(wins, 2);
    EXPECT_LE(wins, 12);
    ::testing::Test::RecordProperty("no_food_wins_of_20", wins);
}

// Kicks from `from` until `until`, then stops tapping.
std::string kicks_then_stops(const std::vector<double>& food, double until) {
    std::string s = skilled(food, 99.0);
    std::ostringstream k;
    kick(k, k_first_kick, until);
    return s + k.str();
}

struct DuelCase {
    const char* name;
    std::function<std::string(int)> script;
    int min_wins;  // of twenty
    int max_wins;
};

class FinalDuelStrategies : public ::testing::TestWithParam<DuelCase> {};

// Seeds the fight was not tuned on: food and kicking both count, and so does going on kicking.
TEST_P(FinalDuelStrategies, WinAsOftenAsTheirSkillDeserves) {
    const DuelCase& c = GetParam();
    const auto results = over_seeds(c.script, 26.0, 101);
    int wins = 0;
    for (const Outcome& o : results) {
        EXPECT_TRUE(o.won || o.lost);
        wins += o.won ? 1 : 0;
    }
    std::printf("%s: %d wins of 20\n", c.name, wins);
    EXPECT_GE(wins, c.min_wins);
    EXPECT_LE(wins, c.max_wins);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds101To120, FinalDuelStrategies,
    ::testing::Values(
        DuelCase{"EatsAndKicksAtOnce", [](int seed) { return skilled(food_x(seed)); }, 18, 20},
        DuelCase{"EatsAndKicksTwoSecondsLate",
                 [](int seed) { return skilled(food_x(seed), k_first_kick + 2.0); }, 16, 20},
        DuelCase{"EatsAndKicksFourSecondsLate",
                 [](int seed) { return skilled(food_x(seed), k_first_kick + 4.0); }, 3, 16},
        DuelCase{"EatsNothingAndKicksAtOnce", [](int) { return no_food(); }, 1, 10},
        DuelCase{"EatsAndStopsKickingAfterThreeSeconds",
                 [](int seed) { return kicks_then_stops(food_x(seed), k_first_kick + 3.0); }, 0, 0},
        DuelCase{"NeverKicks", [](int) { return std::to_string(k_tap) + " tap 0.5 0.3\n"; }, 0, 0}),
    [](const ::testing::TestParamInfo<DuelCase>& p) { return std::string(p.param.name); });

class FinalDuelFrameRates : public ::testing::TestWithParam<int> {};

// The same drags at the same times eat the same apples at any frame rate, down to 5 a second,
// and the fight ends the same way.
TEST_P(FinalDuelFrameRates, TheSameDragsEatTheSameApplesAndTheFightEndsAlike) {
    const int fps = GetParam();
    std::vector<std::future<std::pair<Outcome, Outcome>>> runs;
    for (int seed = 101; seed <= 110; ++seed) {
        runs.push_back(std::async(std::launch::async, [seed, fps] {
            const std::string script = skilled(food_x(seed));
            return std::make_pair(play(seed, script, 22.0, 60), play(seed, script, 22.0, fps));
        }));
    }
    for (int seed = 101; seed <= 110; ++seed) {
        const auto [at60, at] = runs[static_cast<std::size_t>(seed - 101)].get();
        EXPECT_GE(at60.eaten, 8) << "seed " << seed;
        EXPECT_EQ(at.eaten, at60.eaten) << "seed " << seed << " at " << fps << " fps";
        EXPECT_EQ(at.won, at60.won) << "seed " << seed << " at " << fps << " fps";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FinalDuelFrameRates, ::testing::Values(5, 30, 120, 240),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::to_string(p.param) + "fps";
                         });

// --- the level in the chain -----------------------------------------------------------------------

TEST(FinalDuelFlow, TheBootLeadsHereWhenTheStoredLevelIsSix) {
    TempDir data;
    const GameRun r = run_game({"--headless", "--seed", "3", "--seconds", "10", "--data", data.str(), "--set",
                                "firsttime=0", "--set", "level=6", "--trace", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 7 finalduel"), 8.49);
    const nlohmann::json dump = dump_of(r.out);
    EXPECT_EQ(testing::dump_text(dump, "LevelText"), "Level 7");
    EXPECT_NE(testing::dump_text(dump, "instructions").find("KICK"), std::string::npos);
}

TEST(FinalDuelFlow, TheNextLevelButtonAfterAWinLeadsBackToTheFirstLevel) {
    TempDir data;
    std::string script = skilled(food_x(1));
    script += "27.0 press nextlvl\n";
    std::vector<std::string> args = base_args(data, 1, 28.0);
    args.insert(args.end(), {"--input", data.write("win.txt", script), "--dump-settings"});
    const GameRun r = run_game(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const double won = r.trace_time("# sound win 1.00");
    ASSERT_GT(won, 0.0);
    EXPECT_GT(r.trace_time("# scene 1 redlight"), won + 7.0);
    EXPECT_TRUE(r.has_line("level=0"));
}

TEST(FinalDuelFlow, RetryAfterALossPlaysTheLevelAgainWithATryLess) {
    TempDir data;
    const std::string script = "0.5 tap 0.5 0.3\n30.0 press btn_retry\n31.0 tap 0.5 0.3\n";
    std::vector<std::string> args = base_args(data, 2, 33.0);
    args.insert(args.end(), {"--input", data.write("retry.txt", script), "--dump-settings"});
    const GameRun r = run_game(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# sound lose 1.00"), 20.0);
    EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0);
    int entered = 0;
    for (const auto& l : r.lines()) {
        entered += l.find("] # scene 7 finalduel") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(entered, 2);
    EXPECT_TRUE(r.has_line("live=1"));
    EXPECT_TRUE(r.has_line("level=6"));
    EXPECT_EQ(testing::dump_text(dump_of(r.out), "tries"), "2");
}

}  // namespace
}  // namespace pp
