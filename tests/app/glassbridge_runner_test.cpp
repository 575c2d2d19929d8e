#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/glass_preview.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The preview lights each of the 7 safe panels for 0.7 s, then all of them for 1 s; the camera
// takes 1 s to come down behind the player, and the start panel follows.
constexpr double k_all_lit = 5.4;
constexpr double k_start = 7.2;
// Where the next pair shows once the camera has settled behind the player (fractions of the
// screen): the first pair sits a little further off than the later ones.
constexpr double k_left_x = 0.34;
constexpr double k_right_x = 0.66;
constexpr double k_first_y = 0.56;
constexpr double k_next_y = 0.515;
// The finish target, once the last pair is crossed.
constexpr double k_finish_y = 0.55;

GameRun play(const TempDir& data, int seed, double seconds, const std::string& script,
             std::vector<std::string> extra = {}) {
    return testing::play_scene(data, 4, static_cast<std::uint64_t>(seed), seconds, script, extra);
}

// What a player who watched the preview remembers: the safe side of each step (0 left, 1 right),
// read off the moment when every safe panel is lit.
std::vector<int> remember_preview(int seed) {
    TempDir data;
    const GameRun r = play(data, seed, k_all_lit, "", {"--dump"});
    return testing::bridge_lit_sides(testing::dump_of(r.out));
}

// Presses start, taps a side on every step, one tap every 0.9 s, then the finish.
std::string tap_script(const std::vector<int>& sides) {
    std::ostringstream s;
    s << k_start << " press btn_start\n";
    double t = k_start + 0.1;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        s << t << " tap " << (sides[k] == 0 ? k_left_x : k_right_x) << ' ' << (k == 0 ? k_first_y : k_next_y)
          << '\n';
        t += 0.9;
    }
    s << t << " tap 0.5 " << k_finish_y << '\n';
    return s.str();
}

struct Outcome {
    double won = -1.0;
    double fell = -1.0;
    double timed_out = -1.0;
};

Outcome outcome(const GameRun& r) {
    return Outcome{r.trace_time("wiin"), r.trace_time("lose worng"), r.trace_time("lose timer")};
}

class GlassBridgeSeeds : public ::testing::Test {
  protected:
    static constexpr int k_seeds = 20;
};

TEST_F(GlassBridgeSeeds, APlayerWhoRemembersThePreviewCrossesWellUnderTheCountdown) {
    int wins = 0;
    for (int seed = 1; seed <= k_seeds; ++seed) {
        const std::vector<int> safe = remember_preview(seed);
        ASSERT_EQ(std::count(safe.begin(), safe.end(), -1), 0)
            << "seed " << seed << ": every step has a lit panel";
        TempDir data;
        const GameRun r = play(data, seed, 20.0, tap_script(safe));
        ASSERT_EQ(r.status, 0) << r.err;
        const Outcome o = outcome(r);
        if (o.won > 0.0) {
            ++wins;
            // Seven jumps and the finish in well under the 30 s countdown.
            EXPECT_LT(o.won - k_start, 10.0) << "seed " << seed;
            EXPECT_GT(r.trace_time("# sound win 1.00"), 0.0) << "seed " << seed;
        }
        EXPECT_LT(o.fell, 0.0) << "seed " << seed;
        EXPECT_LT(o.timed_out, 0.0) << "seed " << seed;
    }
    EXPECT_EQ(wins, k_seeds);
}

TEST_F(GlassBridgeSeeds, APlayerWhoAlwaysTapsTheSameSideFallsOnNearlyEverySeed) {
    int falls = 0;
    for (int seed = 1; seed <= k_seeds; ++seed) {
        TempDir data;
        const GameRun r = play(data, seed, 18.0, tap_script(std::vector<int>(7, seed % 2)));
        ASSERT_EQ(r.status, 0) << r.err;
        const Outcome o = outcome(r);
        if (o.fell > 0.0) {
            ++falls;
            EXPECT_LT(o.won, 0.0) << "seed " << seed;
            EXPECT_NEAR(r.trace_time("# sound hit2 1.00"), o.fell, 1e-3) << "seed " << seed;
            EXPECT_NEAR(r.trace_time("# sound lose 1.00"), o.fell + 4.0, 0.05) << "seed " << seed;
        }
    }
    // Seven even draws all on one side come up once in 128 bridges.
    EXPECT_GE(falls, k_seeds - 2);
}

TEST_F(GlassBridgeSeeds, APlayerWhoDoesNothingAfterStartTimesOutWithoutASound) {
    for (int seed = 1; seed <= k_seeds; ++seed) {
        TempDir data;
        const GameRun r = play(data, seed, 42.0, std::to_string(k_start) + " press btn_start\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const Outcome o = outcome(r);
        // 30 counts of a second.
        EXPECT_GT(o.timed_out - k_start, 30.0) << "seed " << seed;
        EXPECT_LT(o.timed_out - k_start, 30.1) << "seed " << seed;
        EXPECT_LT(o.won, 0.0) << "seed " << seed;
        EXPECT_LT(o.fell, 0.0) << "seed " << seed;
        // The loss sounds when its panel shows, 3.5 s after the count ran out; no glass broke under anyone.
        EXPECT_NEAR(r.trace_time("# sound lose 1.00"), o.timed_out + 3.5, 0.05) << "seed " << seed;
        EXPECT_LT(r.trace_time("# sound hit2 1.00"), 0.0) << "seed " << seed;
    }
}

// Seeds the bridge was not tuned on.
constexpr int k_proof_seed = 101;

// Taps a side on every step as a burst of `taps` quick taps 0.08 s apart, a burst every 0.9 s,
// then the finish.
std::string burst_script(const std::vector<int>& sides, int taps) {
    std::ostringstream s;
    s << k_start << " press btn_start\n";
    double t = k_start + 0.1;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        for (int n = 0; n < taps; ++n) {
            s << t + 0.08 * n << " tap " << (sides[k] == 0 ? k_left_x : k_right_x) << ' '
              << (k == 0 ? k_first_y : k_next_y) << '\n';
        }
        t += 0.9;
    }
    s << t << " tap 0.5 " << k_finish_y << '\n';
    return s.str();
}

struct BridgeStyle {
    const char* name;
    int taps;        // taps on each step
    bool remembers;  // taps the lit side, else a side drawn from the seed
    int fps;
    int fewest_wins;
    int most_wins;
};

class GlassBridgeStyles : public ::testing::TestWithParam<BridgeStyle> {};

// One tap is one step, however many land on a panel: a guesser who triple-taps gains nothing, and
// a player who remembers the preview crosses with single or triple taps alike.
TEST_P(GlassBridgeStyles, OnlyRememberingThePreviewCrosses) {
    const BridgeStyle& style = GetParam();
    int wins = 0;
    for (int seed = k_proof_seed; seed < k_proof_seed + 20; ++seed) {
        std::vector<int> sides = remember_preview(seed);
        if (!style.remembers) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                sides[k] = static_cast<int>((static_cast<unsigned>(seed) * 2654435761u >> (k + 3)) & 1u);
            }
        }
        TempDir data;
        const GameRun r =
            play(data, seed, 24.0, burst_script(sides, style.taps), {"--fps", std::to_string(style.fps)});
        ASSERT_EQ(r.status, 0) << r.err;
        const Outcome o = outcome(r);
        const bool won = o.won > 0.0 && o.fell < 0.0 && o.timed_out < 0.0;
        wins += won;
        if (!style.remembers && won) {
            // A win without the memory must have drawn every safe side.
            EXPECT_EQ(sides, remember_preview(seed)) << "seed " << seed;
        }
    }
    std::printf("%s: %d of 20 crossed\n", style.name, wins);
    EXPECT_GE(wins, style.fewest_wins);
    EXPECT_LE(wins, style.most_wins);
}

INSTANTIATE_TEST_SUITE_P(Players, GlassBridgeStyles,
                         ::testing::Values(BridgeStyle{"RemembersOneTap", 1, true, 60, 20, 20},
                                           BridgeStyle{"RemembersOneTap30", 1, true, 30, 20, 20},
                                           BridgeStyle{"RemembersOneTap120", 1, true, 120, 20, 20},
                                           BridgeStyle{"RemembersTripleTaps240", 3, true, 240, 20, 20},
                                           BridgeStyle{"RemembersTripleTaps", 3, true, 60, 20, 20},
                                           BridgeStyle{"GuessesTripleTaps", 3, false, 60, 0, 1},
                                           BridgeStyle{"GuessesTripleTaps240", 3, false, 240, 0, 1},
                                           BridgeStyle{"GuessesOneTap", 1, false, 60, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

class GlassBridgeClock : public ::testing::TestWithParam<int> {};

// The 30 s countdown lasts 30 s at any frame rate, and a player out of time on the start platform
// stays standing on it.
TEST_P(GlassBridgeClock, ThirtySecondsAreThirtySecondsAndThePlatformHolds) {
    TempDir data;
    // A late start: at 5 frames a second the preview's waits each end on a frame.
    const double start = 10.0;
    const GameRun r = play(data, k_proof_seed, start + 36.0, "10 press btn_start\n",
                           {"--fps", std::to_string(GetParam()), "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double timed_out = outcome(r).timed_out;
    const double frame = 1.0 / GetParam();
    EXPECT_GT(timed_out - start, 30.0 - frame) << GetParam() << " fps";
    EXPECT_LT(timed_out - start, 30.0 + 2.0 * frame + 0.02) << GetParam() << " fps";
    const auto at = testing::dump_position(testing::dump_of(r.out), "player");
    ASSERT_TRUE(at.has_value());
    EXPECT_GT((*at)[1], -0.2) << "the player stands on the platform";
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, GlassBridgeClock, ::testing::Values(5, 30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

TEST(GlassBridgeRunner, TheBootLeadsToTheBridgeWhenTheStoredLevelIsThree) {
    TempDir data;
    // The boot shows an interstitial at 8 s that holds everything until it is closed.
    const auto r = run_game({"--headless", "--seed", "2", "--seconds", "12", "--data", data.str(), "--set",
                             "level=3", "--set", "firsttime=1", "--input",
                             data.write("boot.txt", "9.0 press ad_close\n"), "--trace", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 4 glassbridge"), 9.4);
    EXPECT_EQ(testing::dump_text(testing::dump_of(r.out), "LevelText"), "Level 4");
}

TEST(GlassBridgeRunner, TheWinLeadsToTheNextLevelAndAFallToARetryOfTheBridge) {
    const std::vector<int> safe = remember_preview(4);
    {
        TempDir data;
        const std::string script = tap_script(safe) + "19.0 press nextlvl\n";
        const GameRun r =
            play(data, 4, 20.0, script, {"--set", "level=3", "--set", "firsttime=1", "--dump-settings"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(r.trace_time("# scene 5 dalgona"), 19.0, 0.05);
        EXPECT_TRUE(r.has_line("level=4"));
    }
    {
        TempDir data;
        std::vector<int> wrong = safe;
        wrong[0] ^= 1;
        const std::string script = tap_script(wrong) + "13.0 press btn_retry\n";
        const GameRun r =
            play(data, 4, 14.0, script, {"--set", "level=3", "--set", "firsttime=1", "--dump-settings"});
        ASSERT_EQ(r.status, 0) << r.err;
        const double fell = r.trace_time("lose worng");
        ASSERT_GT(fell, 0.0);
        // The bridge loads again, the tries count one more.
        int loads = 0;
        for (const auto& line : r.lines()) {
            loads += line.find("# scene 4 glassbridge") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(loads, 2);
        EXPECT_TRUE(r.has_line("live=1"));
        EXPECT_TRUE(r.has_line("level=3"));
    }
}

}  // namespace
}  // namespace pp
