#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// Hit and run: a long diagonal run round the arena, which strings the chasers out behind, then a
// stop to kick whoever arrives first, four times over and again until the countdown ends.
std::string hit_and_run() {
    std::ostringstream s;
    s << "0.5 press btnstart2\n";
    const float dirs[4][2] = {{0.7f, 0.7f}, {-0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}};
    double t = 1.0;
    // A round takes 2.5 + 3.05 = 5.55 s, so rounds start at 1.0, 6.55 and so on up to 62.05:
    // twelve in all, three circuits of the four directions, with the last kick at 64.6.
    for (int k = 0; t < 66.0; ++k) {
        s << t << " stick " << dirs[k % 4][0] << ' ' << dirs[k % 4][1] << '\n';
        t += 2.5;
        s << t << " stick 0 0\n";
        s << t + 0.05 << " press kicking\n";
        t += 3.05;
    }
    return s.str();
}

// Square laps round the play blocks at full tilt, never kicking.
std::string laps() {
    std::ostringstream s;
    s << "0.5 press btnstart2\n0.6 stick 0 -1\n";
    const int dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    double t = 2.6;
    for (int k = 0; t < 66.0; ++k) {
        s << t << " stick " << dirs[k % 4][0] << ' ' << dirs[k % 4][1] << '\n';
        t += dirs[k % 4][0] == 0 ? 3.2 : 2.4;
    }
    return s.str();
}

// The hit and run's runs and stops without its kicks.
std::string run_and_rest() {
    std::istringstream all(hit_and_run());
    std::ostringstream s;
    for (std::string line; std::getline(all, line);) {
        if (line.find("kicking") == std::string::npos) {
            s << line << '\n';
        }
    }
    return s.str();
}

// Twenty seeds from `first` at once, each in its own process.
std::vector<GameRun> play_seeds(const TempDir& data, const std::string& script_file, double seconds,
                                bool dump, int first = 1, int fps = 60) {
    std::vector<std::future<GameRun>> runs;
    for (int seed = first; seed < first + 20; ++seed) {
        std::vector<std::string> args =
            testing::headless_args(2, static_cast<std::uint64_t>(seed), seconds,
                                   (data.path() / ("s" + std::to_string(seed))).string());
        args.insert(args.end(), {"--input", script_file, "--fps", std::to_string(fps)});
        if (dump) {
            args.emplace_back("--dump");
        }
        runs.push_back(std::async(std::launch::async, [args] { return run_game(args); }));
    }
    std::vector<GameRun> out;
    for (auto& r : runs) {
        out.push_back(r.get());
    }
    return out;
}

// Every object tagged "Player" in a dump, with its world position.
void fighters_in(const nlohmann::json& node, std::vector<std::vector<float>>& out) {
    if (node.is_object()) {
        if (node.value("tag", "") == "Player" && node.contains("position")) {
            out.push_back(node["position"].get<std::vector<float>>());
        }
        // A tagged node's children are searched as well, so a tagged object nested inside another
        // is listed too.
        if (node.contains("children")) {
            fighters_in(node["children"], out);
        }
        if (node.contains("scenes")) {
            fighters_in(node["scenes"], out);
        }
        if (node.contains("objects")) {
            fighters_in(node["objects"], out);
        }
    } else if (node.is_array()) {
        for (const auto& n : node) {
            fighters_in(n, out);
        }
    }
}

TEST(KickFightRunner, HitAndRunSurvivesTheCountdownOnTheGreatMajorityOfSeeds) {
    TempDir data;
    const auto runs = play_seeds(data, data.write("hit_and_run.txt", hit_and_run()), 66.0, true);
    int wins = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const GameRun& r = runs[i];
        ASSERT_EQ(r.status, 0) << r.err;
        const double won = r.trace_time("# sound win 1.00");
        const double lost = r.trace_time("# sound lose 1.00");
        // A run may show neither ending; it then just doesn't count towards the wins.
        EXPECT_FALSE(won > 0.0 && lost > 0.0) << "seed " << i + 1;
        if (won > 0.0) {
            ++wins;
            // 65.5 is 65 s after the start press at 0.5, and the 66 s run leaves half a second for
            // the line to appear.
            EXPECT_NEAR(won, 65.5, 0.1);  // at the time-out, not before
        }
        // Whoever is left stands on the sand inside the walls.
        std::vector<std::vector<float>> at;
        fighters_in(dump_of(r.out), at);
        ASSERT_FALSE(at.empty());
        for (const auto& p : at) {
            EXPECT_LE(std::fabs(p[0]), 9.0f) << "seed " << i + 1;
            EXPECT_LE(std::fabs(p[2]), 12.0f) << "seed " << i + 1;
            EXPECT_GT(p[1], -0.05f) << "seed " << i + 1;
            EXPECT_LT(p[1], 0.05f) << "seed " << i + 1;
        }
    }
    EXPECT_GE(wins, 15) << "of 20";
}

struct CarelessCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* name;
    const char* script;
};

class KickFightCareless : public ::testing::TestWithParam<CarelessCase> {};

// Standing in the middle lets the three fighters beside the player kick together; kicking back
// from there fells one at a time, too slowly.
TEST_P(KickFightCareless, LosesOnEverySeed) {
    TempDir data;
    const auto runs = play_seeds(data, data.write("careless.txt", GetParam().script), 40.0, false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const GameRun& r = runs[i];
        ASSERT_EQ(r.status, 0) << r.err;
        // This also fails when there was no loss at all, since the time is then negative.
        EXPECT_GT(r.trace_time("# sound lose 1.00"), 7.5) << "seed " << i + 1;
        EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0) << "seed " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strategies, KickFightCareless,
    ::testing::Values(CarelessCase{"StandsStillAndNeverKicks", "0.5 press btnstart2\n"},
                      CarelessCase{"StandsAndKicks", "0.5 press btnstart2\n1.2 press kicking\n"}),
    [](const ::testing::TestParamInfo<CarelessCase>& p) { return std::string(p.param.name); });

// Wins (the win sound with no lose sound) of twenty runs.
int wins_of(const std::vector<GameRun>& runs) {
    int wins = 0;
    for (const GameRun& r : runs) {
        const bool won = r.trace_time("# sound win 1.00") > 0.0;
        const bool lost = r.trace_time("# sound lose 1.00") > 0.0;
        // A script may press KICK after the lose panel took the button away.
        EXPECT_TRUE(r.status == 0 || (lost && r.status == 2)) << r.err;
        EXPECT_FALSE(won && lost);
        wins += won && !lost ? 1 : 0;
    }
    return wins;
}

struct StrategyCase {
    const char* name;
    std::string (*script)();
    int fps;
    int min_wins;  // of twenty
    int max_wins;
};

class KickFightStrategies : public ::testing::TestWithParam<StrategyCase> {};

// On seeds the fight was not tuned on (201 to 220) and at every frame rate: outrunning the
// fighters is not enough, running out of breath, and so is stopping without kicking; running to
// string them out and stopping to kick whoever comes first wins most fights.
TEST_P(KickFightStrategies, WinAsOftenAsTheirSkillDeserves) {
    const StrategyCase& c = GetParam();
    TempDir data;
    const auto runs = play_seeds(data, data.write("play.txt", c.script()), 73.0, false, 201, c.fps);
    const int wins = wins_of(runs);
    std::printf("%s at %d fps: %d wins of 20\n", c.name, c.fps, wins);
    EXPECT_GE(wins, c.min_wins);
    EXPECT_LE(wins, c.max_wins);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds201To220, KickFightStrategies,
    ::testing::Values(StrategyCase{"HitAndRun30", hit_and_run, 30, 10, 20},
                      StrategyCase{"HitAndRun60", hit_and_run, 60, 10, 20},
                      StrategyCase{"HitAndRun120", hit_and_run, 120, 10, 20},
                      StrategyCase{"HitAndRun240", hit_and_run, 240, 10, 20},
                      StrategyCase{"Laps30", laps, 30, 0, 3}, StrategyCase{"Laps60", laps, 60, 0, 3},
                      StrategyCase{"Laps120", laps, 120, 0, 3}, StrategyCase{"Laps240", laps, 240, 0, 3},
                      StrategyCase{"RunAndRestWithoutKicking", run_and_rest, 60, 0, 3}),
    [](const ::testing::TestParamInfo<StrategyCase>& p) { return std::string(p.param.name); });

// The seeds of twenty that a run wins.
std::vector<int> won_seeds(const std::vector<GameRun>& runs, int first) {
    std::vector<int> won;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const GameRun& r = runs[i];
        if (r.trace_time("# sound win 1.00") > 0.0 && r.trace_time("# sound lose 1.00") < 0.0) {
            won.push_back(first + static_cast<int>(i));
        }
    }
    return won;
}

std::string seed_list(const std::vector<int>& seeds) {
    std::string out;
    for (const int s : seeds) {
        out += ' ' + std::to_string(s);
    }
    return out;
}

class KickFightFrameRates : public ::testing::TestWithParam<int> {};

// The runs and stops of the hit and run, its kicks, the fighters' choices, their steps and their
// kicks all fall on the physics clock, so the same fights are won, seed for seed, at any rate:
// on the seeds the fight was tuned on (1 to 20) and on the others (201 to 220).
TEST_P(KickFightFrameRates, HitAndRunWinsTheSameSeedsAt30_60_120And240FramesASecond) {
    const int first = GetParam();
    TempDir data;
    const std::string script = data.write("play.txt", hit_and_run());
    const std::vector<int> at60 = won_seeds(play_seeds(data, script, 73.0, false, first, 60), first);
    std::printf("seeds from %d at 60 fps, won:%s\n", first, seed_list(at60).c_str());
    EXPECT_GE(at60.size(), 10u);
    for (const int fps : {30, 120, 240}) {
        const std::vector<int> won = won_seeds(play_seeds(data, script, 73.0, false, first, fps), first);
        std::printf("seeds from %d at %d fps, won:%s\n", first, fps, seed_list(won).c_str());
        EXPECT_EQ(won, at60) << fps << " fps";
    }
}

INSTANTIATE_TEST_SUITE_P(SeedSets, KickFightFrameRates, ::testing::Values(1, 201),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "From" + std::to_string(p.param);
                         });

TEST(KickFightRunner, TheBootLeadsToTheFightWithTheStoredLevel) {
    TempDir data;
    // The level loads half a second after the boot's interstitial closes.
    const auto r =
        run_game({"--headless", "--seed", "3", "--seconds", "12", "--data", data.str(), "--set",
                  "firsttime=0", "--set", "level=1", "--input",
                  data.write("boot.txt", "9.0 press ad_close\n10.5 press btnstart2\n"), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double reached = r.trace_time("# scene 2 kickfight");
    EXPECT_GT(reached, 9.4);
    EXPECT_GT(r.trace_time("# sound click 1.00"), reached);
}

TEST(KickFightRunner, TheRedLightsNextLevelButtonLeadsToTheFight) {
    TempDir data;
    // Through the red light at seed 3: run in each green phase, stand through each red one.
    const double greens[][2] = {{0.82, 5.25}, {12.58, 15.95}, {22.15, 24.95}, {30.78, 33.17}, {38.8, 40.85}};
    std::ostringstream script;
    script << "0.5 press Okay\n";
    // Each pair is when to push the stick forward and when to let go, 15.04 s of running in total.
    // The times fit seed 3 only, so another seed needs another table.
    for (const auto& g : greens) {
        script << g[0] << " stick 0 1\n" << g[1] << " stick 0 0\n";
    }
    script << "48 press nextlvl\n48.5 press btnstart2\n";
    const auto r = run_game({"--headless", "--scene", "1", "--seed", "3", "--seconds", "50", "--data",
                             data.str(), "--set", "firsttime=0", "--input",
                             data.write("through.txt", script.str()), "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(r.trace_time("# sound win 1.00"), 0.0);
    EXPECT_NEAR(r.trace_time("# scene 2 kickfight"), 48.0, 0.05);
    EXPECT_TRUE(r.has_line("level=1"));
}

TEST(KickFightRunner, ALossRetriesTheFightAndAWinLeadsToTheNextLevel) {
    TempDir data;
    // Lose by standing still, retry, then live through the countdown by hit and run.
    std::ostringstream script;
    script << "0.5 press btnstart2\n36 press btn_retry\n";
    std::istringstream again(hit_and_run());
    for (std::string line; std::getline(again, line);) {
        std::istringstream l(line);
        double t = 0.0;
        std::string rest;
        // Reading the number leaves the rest of the line with its leading space, so "1 stick 0.7
        // 0.7" goes out as "37.5 stick 0.7 0.7". The shift of 36.5 puts the second start press at
        // 37, one second after the retry.
        l >> t;
        std::getline(l, rest);
        script << t + 36.5 << rest << '\n';
    }
    // With the second start at 37, a 65 s countdown ends near 102, so the press at 109 comes after
    // the win.
    script << "109 press nextlvl\n";
    const auto r = run_game({"--headless", "--scene", "2", "--seed", "1", "--seconds", "110", "--data",
                             data.str(), "--set", "firsttime=0", "--set", "level=1", "--input",
                             data.write("flow.txt", script.str()), "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> fights;
    for (const auto& l : r.lines()) {
        if (l.find("] # scene 2 kickfight") != std::string::npos) {
            // Skips the opening bracket; atof then stops at the closing one.
            fights.push_back(std::atof(l.c_str() + 1));
        }
    }
    // Exactly two loads, the first fight and the retry; it also guards the index below.
    ASSERT_EQ(fights.size(), 2u);
    EXPECT_NEAR(fights[1], 36.0, 0.1);
    EXPECT_GT(r.trace_time("# scene 3 tugofwar"), 108.9);
    EXPECT_TRUE(r.has_line("level=2"));
    EXPECT_TRUE(r.has_line("live=1"));
}

}  // namespace
}  // namespace pp
