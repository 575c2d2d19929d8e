#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::run_game;
using testing::TempDir;

// A careful player: runs a moment after each green light starts and stops a moment before the
// doll turns (the doll's cycle is fixed: the first green lasts 5 s, the next 4.7 / 1.2 s, ...).
const char* k_careful = R"(# run on green, stand on red
0.5 press Okay
0.82 stick 0 1
5.25 stick 0 0
12.58 stick 0 1
15.95 stick 0 0
22.15 stick 0 1
24.95 stick 0 0
30.78 stick 0 1
33.17 stick 0 0
38.8 stick 0 1
40.85 stick 0 0
)";

TEST(RedLightRunner, ACarefulPlayerReachesTheFinishInAboutFortySeconds) {
    TempDir data;
    const auto r =
        run_game({"--headless", "--scene", "1", "--seed", "3", "--seconds", "48", "--data", data.str(),
                  "--input", data.write("careful.txt", k_careful), "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double won = r.trace_time("# sound win 1.00");
    EXPECT_GT(won, 35.0);
    EXPECT_LT(won, 45.0);
    EXPECT_LT(r.trace_time("# sound lose 1.00"), 0.0);  // never caught
    EXPECT_TRUE(r.has_line("level=0"));
}

TEST(RedLightRunner, APlayerWhoNeverStopsIsCaughtAtTheFirstRedLight) {
    TempDir data;
    const auto r =
        run_game({"--headless", "--scene", "1", "--seed", "3", "--seconds", "14", "--data", data.str(),
                  "--input", data.write("run.txt", "0.5 press Okay\n0.6 stick 0 1\n"), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double red = r.trace_time("# sound red 1.00");
    const double lose = r.trace_time("# sound lose 1.00");
    ASSERT_GT(red, 0.0);
    // Caught once the quarter second to react has passed, shot half a second later, falls 0.1 s
    // after the shot.
    EXPECT_NEAR(lose - red, 0.85, 0.05);
    EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0);
}

TEST(RedLightRunner, TheWholeChainFromTheBootThroughTheAdToTheLevel) {
    TempDir data;
    // The boot shows an interstitial at 8 s that takes the input until it is closed.
    const std::string script = R"(9.0 press ad_close
9.5 press Okay
10.0 stick 0 1
)";
    const auto r = run_game({"--headless", "--seed", "3", "--seconds", "18", "--data", data.str(), "--input",
                             data.write("chain.txt", script), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 1 redlight"), 8.4);
    EXPECT_GT(r.trace_time("# sound enem 1.00"), 9.5);
    // Running on into the first red light gets the runner shot.
    EXPECT_GT(r.trace_time("# sound lose 1.00"), r.trace_time("# sound red 1.00"));
}

}  // namespace
}  // namespace pp

namespace pp {
namespace {

using testing::dump_of;
using testing::dump_position;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The times of every trace line whose text starts with `prefix`.
std::vector<double> trace_times(const GameRun& r, const std::string& prefix) {
    std::vector<double> out;
    for (const auto& line : r.lines()) {
        const auto close = line.find("] ");
        if (!line.empty() && line[0] == '[' && close != std::string::npos &&
            line.compare(close + 2, prefix.size(), prefix) == 0) {
            out.push_back(std::atof(line.c_str() + 1));
        }
    }
    return out;
}

GameRun play(const TempDir& data, int seed, double seconds, const std::string& script,
             std::vector<std::string> extra = {}) {
    return testing::play_scene(data, 1, static_cast<std::uint64_t>(seed), seconds, script, extra);
}

// Nobody touches the stick: the crowd runs past, through and around the runner, and must neither
// carry it over the line nor move it at all. The time-out shoots it in the end.
TEST(RedLightFairPlay, APassivePlayerIsNeverCarriedOverTheLineOnAnySeed) {
    TempDir data;
    for (int seed = 1; seed <= 40; ++seed) {
        const GameRun r = play(data, seed, 67.0, "0.5 press Okay\n", {"--dump"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0) << "seed " << seed << " won without a step";
        EXPECT_GT(r.trace_time("# sound lose 1.00"), 65.5) << "seed " << seed;
        const auto at = dump_position(dump_of(r.out), "player");
        ASSERT_TRUE(at.has_value()) << "seed " << seed;
        EXPECT_NEAR((*at)[0], 0.0, 1e-3) << "seed " << seed;
        EXPECT_NEAR((*at)[2], -28.0, 1e-3) << "seed " << seed;
    }
}

TEST(RedLightFairPlay, TheCarefulPlayerWinsOnEverySeed) {
    TempDir data;
    for (int seed = 1; seed <= 40; ++seed) {
        const GameRun r = play(data, seed, 48.0, k_careful);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_GT(r.trace_time("# sound win 1.00"), 35.0) << "seed " << seed;
        EXPECT_LT(r.trace_time("# sound lose 1.00"), 0.0) << "seed " << seed;
    }
}

TEST(RedLightFairPlay, TheCountdownTicksOnEverySecond) {
    TempDir data;
    const GameRun r = play(data, 1, 67.0, "0.5 press Okay\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> clicks = trace_times(r, "# sound click ");
    // The start button's click, then one tick per second of the 65 while time is left.
    ASSERT_GE(clicks.size(), 65u);
    ASSERT_LE(clicks.size(), 66u);
    for (std::size_t k = 1; k < clicks.size(); ++k) {
        EXPECT_NEAR(clicks[k] - clicks[0], static_cast<double>(k), 0.0015) << "tick " << k;
    }
}

// At 5 frames per second each turn back overshoots 360 in one step: the doll must still end its
// turn and start the next green phase, again and again.
TEST(RedLightFairPlay, AtALowFrameRateTheDollKeepsItsCycle) {
    TempDir data;
    const GameRun r = play(data, 3, 66.0, "0.5 press Okay\n", {"--fps", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(trace_times(r, "# sound enem ").size(), 6u);
    EXPECT_GE(trace_times(r, "# sound red ").size(), 6u);
    EXPECT_GE(trace_times(r, "# sound search ").size(), 6u);
}

// The joystick's centre at 540 × 960, as fractions of the screen from the bottom left: the
// gameplay panel starts 200 reference units up and the stick's centre is 190 above that.
constexpr double k_stick_x = 0.5;
constexpr double k_stick_y = 390.0 / 1920.0;

struct ThumbCase {
    const char* name;
    double dx_pixels;  // off the stick's centre at 540 × 960
    bool caught;
};

class ThumbOnTheStick : public ::testing::TestWithParam<ThumbCase> {};

// During the first red light a thumb comes down on the stick and rests there.
TEST_P(ThumbOnTheStick, OnlyARealDeflectionIsACatch) {
    TempDir data;
    const double x = k_stick_x + GetParam().dx_pixels / 540.0;
    const std::string script = "0.5 press Okay\n7.0 down " + std::to_string(x) + " " +
                               std::to_string(k_stick_y) + "\n9.0 up " + std::to_string(x) + " " +
                               std::to_string(k_stick_y) + "\n";
    const GameRun r = play(data, 2, 12.0, script);
    ASSERT_EQ(r.status, 0) << r.err;
    const double red = r.trace_time("# sound red 1.00");
    ASSERT_GT(red, 0.0);
    ASSERT_LT(red, 7.0);
    EXPECT_EQ(r.trace_time("# sound lose 1.00") > 0.0, GetParam().caught);
}

INSTANTIATE_TEST_SUITE_P(Thumbs, ThumbOnTheStick,
                         ::testing::Values(ThumbCase{"RestingOnePixelOff", 1.0, false},
                                           ThumbCase{"RestingFivePixelsOff", 5.0, false},
                                           ThumbCase{"PushedHalfWay", 40.0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A player who runs a moment after each song starts and lets go of the stick `late` seconds after
// each red cue (the doll starting to turn), as a person reacting to it does; the songs and the red
// cues are read from a run at the same frame rate.
std::string reacting(const TempDir& data, int fps, double late) {
    const GameRun passive = play(data, 3, 44.0, "0.5 press Okay\n", {"--fps", std::to_string(fps)});
    const std::vector<double> songs = trace_times(passive, "# sound enem ");
    const std::vector<double> reds = trace_times(passive, "# sound red ");
    std::string script = "0.5 press Okay\n";
    for (std::size_t k = 0; k < 5 && k < reds.size() && k < songs.size(); ++k) {
        script += std::to_string(songs[k] + 0.25) + " stick 0 1\n" + std::to_string(reds[k] + late) +
                  " stick 0 0\n";
    }
    return script;
}

struct ReactionCase {
    const char* name;
    int fps;
    double late;  // seconds from the red cue to letting go
    bool caught;
};

class RedLightReaction : public ::testing::TestWithParam<ReactionCase> {};

// A quarter second to react from the first sign of red; moving on after it is a catch.
TEST_P(RedLightReaction, StoppingWithinAQuarterSecondOfTheCueIsSafe) {
    const ReactionCase& c = GetParam();
    TempDir data;
    const GameRun r = play(data, 3, 50.0, reacting(data, c.fps, c.late), {"--fps", std::to_string(c.fps)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.trace_time("# sound lose 1.00") > 0.0, c.caught);
    EXPECT_EQ(r.trace_time("# sound win 1.00") > 0.0, !c.caught);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, RedLightReaction,
    ::testing::Values(
        ReactionCase{"ATenthAt60", 60, 0.1, false}, ReactionCase{"AFifthAt60", 60, 0.2, false},
        ReactionCase{"ThreeTenthsAt60", 60, 0.35, true}, ReactionCase{"ATenthAt30", 30, 0.1, false},
        ReactionCase{"AFifthAt30", 30, 0.2, false}, ReactionCase{"ThreeTenthsAt30", 30, 0.35, true},
        ReactionCase{"AFifthAt120", 120, 0.2, false}, ReactionCase{"ThreeTenthsAt120", 120, 0.35, true},
        ReactionCase{"AFifthAt240", 240, 0.2, false}, ReactionCase{"ThreeTenthsAt240", 240, 0.35, true},
        ReactionCase{"ATenthAt5", 5, 0.1, false}, ReactionCase{"HalfASecondAt5", 5, 0.5, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The quarter-second player over seeds the level was not tuned on: the crowd never costs it the
// win.
TEST(RedLightFairPlay, APlayerReactingAFifthOfASecondLateWinsOnEverySeed) {
    TempDir data;
    const std::string script = reacting(data, 60, 0.2);
    for (int seed = 101; seed <= 120; ++seed) {
        const GameRun r = play(data, seed, 50.0, script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_GT(r.trace_time("# sound win 1.00"), 25.0) << "seed " << seed;
        EXPECT_LT(r.trace_time("# sound lose 1.00"), 0.0) << "seed " << seed;
    }
}

TEST(RedLightFairPlay, TwoTapsOnRetryInOneFrameSpendOneTry) {
    TempDir data;
    // Run into the first red light; the lose panel follows 5.6 s after the catch. Retry writes
    // the tries it found to the log before it spends one: a second run would log "1".
    const GameRun r =
        play(data, 3, 14.0, "0.5 press Okay\n0.6 stick 0 1\n13.0 press btn_retry\n13.0 press btn_retry\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(r.trace_time("# sound lose 1.00"), 0.0);
    EXPECT_TRUE(r.has_line("[13.000] 0"));
    EXPECT_FALSE(r.has_line("[13.000] 1"));
    EXPECT_EQ(trace_times(r, "# scene 1 redlight").size(), 2u);
}

}  // namespace
}  // namespace pp
