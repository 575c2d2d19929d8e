#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/tugofwar/human_player.h"
#include "game/tugofwar/rhythm_player.h"
#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::dump_text;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// Has to equal the time of the btn_start press in the scripts, since the length of a game is
// measured from it.
constexpr double k_start = 0.5;

GameRun play(std::uint64_t seed, double seconds, const std::string& script,
             std::vector<std::string> extra = {}) {
    // A new folder for each call, so no stored level or tries pass from one run to the next.
    TempDir data;
    return testing::play_scene(data, 3, seed, seconds, script, extra);
}

// Taps as fast as a finger can, ten times a second, from the start to the end.
std::string hammering() {
    std::string s = "0.5 press btn_start\n";
    // The taps run from 0.60 for k = 0 to 20.50 for k = 199; a shorter run ends before the last of
    // them.
    for (int k = 0; k < 200; ++k) {
        char line[48];
        std::snprintf(line, sizeof line, "%.2f tap 0.5 0.3\n", 0.6 + 0.1 * k);
        s += line;
    }
    return s;
}

std::string seed_name(const ::testing::TestParamInfo<int>& info) {
    return "seed" + std::to_string(info.param);
}

// --- tuning -------------------------------------------------------------------------------------

TEST(TugOfWarTuning, TappingInRhythmWinsInTenToFortySecondsOnAtLeastEighteenSeedsOfTwenty) {
    int good = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        testing::RhythmPlayer player(static_cast<std::uint64_t>(seed));
        const testing::RhythmPlayer::Result recorded = player.play(45.0);
        // The recorded taps, played through the game's binary.
        const GameRun r = play(static_cast<std::uint64_t>(seed), recorded.decided_at + 0.1, recorded.script);
        ASSERT_EQ(r.status, 0) << r.err;
        const double won = r.trace_time("win");
        const double lost = r.trace_time("lose");
        EXPECT_EQ(won > 0.0, recorded.won) << "seed " << seed << ": the replay must decide as the play did";
        std::printf("seed %2d: %s at %.1f s\n", seed, won > 0.0 ? "won" : "lost", won > 0.0 ? won : lost);
        if (won > 0.0 && lost < 0.0 && won - k_start >= 10.0 && won - k_start <= 40.0) {
            ++good;
        }
    }
    EXPECT_GE(good, 18);
}

// A person's taps (a quarter second late, at most 7.5 a second), recorded on seeds the values were
// not tuned on and replayed through the game's binary at other frame rates: the same taps at the
// same times decide the contest the same way, within the countdown.
class TugOfWarFrameRate : public ::testing::TestWithParam<int> {};

TEST_P(TugOfWarFrameRate, TheSameTapsWinTheSameContestsAtAnyFrameRate) {
    int same = 0;
    int won = 0;
    for (int seed = 101; seed <= 120; ++seed) {
        testing::HumanTugPlayer player(static_cast<std::uint64_t>(seed), testing::TugStyle::Steady);
        const testing::HumanTugPlayer::Result recorded = player.play(95.0);
        const GameRun r = play(static_cast<std::uint64_t>(seed), recorded.decided_at + 30.0, recorded.script,
                               {"--fps", std::to_string(GetParam())});
        ASSERT_EQ(r.status, 0) << r.err;
        const bool replay_won = r.trace_time("win") > 0.0 && r.trace_time("lose") < 0.0;
        same += replay_won == recorded.won;
        won += replay_won;
    }
    std::printf("at %d fps: %d of 20 replays decided as recorded, %d won\n", GetParam(), same, won);
    EXPECT_EQ(same, 20);
    EXPECT_GE(won, 18);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, TugOfWarFrameRate, ::testing::Values(30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

class TugOfWarPassive : public ::testing::TestWithParam<int> {};

TEST_P(TugOfWarPassive, APlayerWhoNeverTapsLoses) {
    const GameRun r = play(static_cast<std::uint64_t>(GetParam()), 24.0, "0.5 press btn_start\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const double lost = r.trace_time("lose");
    ASSERT_GT(lost, 0.0);
    EXPECT_LT(r.trace_time("win"), 0.0);
    // The lose sound comes with the lose panel, 4.6 s after the decision.
    EXPECT_NEAR(r.trace_time("# sound lose 1.00") - lost, 4.6, 0.05);
}

// Range leaves out its end, so these are seeds 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, TugOfWarPassive, ::testing::Range(1, 21), seed_name);

// Hammering pins the arrow past the zone, where the bar says to wait: the team is pulled over.
TEST(TugOfWarTuning, HammeringTheScreenLoses) {
    const std::string script = hammering();
    int lost = 0;
    for (int seed = 101; seed <= 120; ++seed) {
        const GameRun r = play(static_cast<std::uint64_t>(seed), 21.0, script);
        ASSERT_EQ(r.status, 0) << r.err;
        lost += r.trace_time("lose") > 0.0 && r.trace_time("win") < 0.0 ? 1 : 0;
    }
    EXPECT_EQ(lost, 20);
}

// --- reaching the level and leaving it ---------------------------------------------------------

TEST(TugOfWarFlow, TheBootWithTheStoredLevelTwoLeadsToTheTugOfWar) {
    TempDir data;
    // Starts from the boot, unlike play, which opens scene 3 directly.
    const GameRun r = run_game({"--headless", "--seed", "3", "--seconds", "10", "--data", data.str(), "--set",
                                "firsttime=0", "--set", "level=2", "--trace", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 3 tugofwar"), 8.4);
    const auto dump = dump_of(r.out);
    EXPECT_EQ(dump_text(dump, "LevelText"), "Level 3");
    EXPECT_NE(dump_text(dump, "how_to_play").find("green box"), std::string::npos);
}

TEST(TugOfWarFlow, ALossLeadsToRetryWhichReloadsTheLevelWithOneTryLost) {
    const GameRun r = play(1, 25.0, "0.5 press btn_start\n24.0 press btn_retry\n",
                           {"--set", "firsttime=0", "--set", "level=2", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double lost = r.trace_time("lose");
    ASSERT_GT(lost, 0.0);
    // The scene is loaded once at the start and again by the retry.
    int loads = 0;
    for (const auto& l : r.lines()) {
        loads += l.find("# scene 3 tugofwar") != std::string::npos;
    }
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(r.has_line("live=1"));
    EXPECT_TRUE(r.has_line("level=2"));
}

TEST(TugOfWarFlow, AWinLeadsOnToTheGlassBridge) {
    testing::RhythmPlayer player(1);
    const testing::RhythmPlayer::Result recorded = player.play(45.0);
    // The press below needs the win panel, so a lost game can't go on from here.
    ASSERT_TRUE(recorded.won);
    // The win panel shows 4.6 s after the decision.
    char next[48];
    // For a decision at 30.0 the press falls at 34.80, just after the panel appears, and the run
    // ends at 35.0.
    std::snprintf(next, sizeof next, "%.2f press nextlvl\n", recorded.decided_at + 4.8);
    const GameRun r = play(1, recorded.decided_at + 5.0, recorded.script + next,
                           {"--set", "firsttime=0", "--set", "level=2", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 4 glassbridge"), r.trace_time("# sound win 1.00"));
    EXPECT_TRUE(r.has_line("level=3"));
}

}  // namespace
}  // namespace pp
