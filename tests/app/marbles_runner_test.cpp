#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The marbles level (scene 6) with level index 5 stored, a seed and a script.
GameRun play(const TempDir& data, std::uint64_t seed, const std::string& script, double seconds) {
    return run_game({"--headless", "--scene", "6", "--seed", std::to_string(seed), "--seconds",
                     std::to_string(seconds), "--data", data.str(), "--set", "firsttime=0", "--set",
                     "level=5", "--input", data.write("script.txt", script), "--trace", "--dump-settings"});
}

std::string at(double t, const std::string& action) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f ", t);
    return buf + action + "\n";
}

int count_lines(const GameRun& r, const std::string& text) {
    int n = 0;
    for (const auto& l : r.lines()) {
        const auto close = l.find("] ");
        n += close != std::string::npos && l.substr(close + 2) == text;
    }
    return n;
}

std::string seed_name(const ::testing::TestParamInfo<std::uint64_t>& p) {
    return "Seed" + std::to_string(p.param);
}

// The bar starts empty with the scene and fills at 0.35 a second: the marker crosses the green
// band's middle line (fill 0.5) at 1.43 s.
class SkilledMarbles : public ::testing::TestWithParam<std::uint64_t> {};

// A skilled player throws as the marker crosses the line in the green band, a little earlier or
// later on each seed, sees the marble settle in the hole, and goes on to the next level.
TEST_P(SkilledMarbles, ThrowsOnTheGreenLineWinsAndGoesOnToTheFinalLevel) {
    TempDir data;
    const double throw_at = 1.41 + 0.002 * static_cast<double>(GetParam() - 1);
    const std::string script = at(0.5, "press btnstartlvl5") + at(throw_at, "press multicoins") +
                               at(throw_at + 8.0, "press nextlvl");
    const GameRun r = play(data, GetParam(), script, throw_at + 8.5);
    ASSERT_EQ(r.status, 0) << r.err;
    const double won = r.trace_time("# sound win 1.00");
    EXPECT_GT(won, throw_at + 0.8);
    EXPECT_LT(won, throw_at + 2.5);
    EXPECT_LT(r.trace_time("# sound lose 1.00"), 0.0);
    EXPECT_GT(r.trace_time("# scene 7 finalduel"), won + 5.0);
    EXPECT_TRUE(r.has_line("level=6"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SkilledMarbles, ::testing::Range<std::uint64_t>(1, 21), seed_name);

// A careless player mashes the throw button from the start: every throw leaves where the last
// one froze the bar, so all five go out of an outer band (the left one on odd seeds, the right
// one on even seeds), and all five miss. The retry reloads the level with one try used.
class CarelessMarbles : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(CarelessMarbles, MashingTheButtonThrowsAllFiveWideAndLoses) {
    TempDir data;
    const bool left = GetParam() % 2 == 1;
    const double from = (left ? 0.4 : 2.2) + 0.01 * static_cast<double>(GetParam());
    std::string script = at(0.3, "press btnstartlvl5");
    for (double t = from; t < 14.0; t += 0.1) {
        script += at(t, "press multicoins");
    }
    script += at(19.5, "press btn_retry");
    const GameRun r = play(data, GetParam(), script, 20.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_lines(r, "entre 000000000000000"), 5);
    const double lost = r.trace_time("# sound lose 1.00");
    // Five turns of about 2.4 s, then the 5 s wait of the lose sequence.
    EXPECT_GT(lost - from, 12.0);
    EXPECT_LT(lost - from, 17.0);
    EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0);
    EXPECT_EQ(count_lines(r, "# scene 6 marbles"), 2);
    EXPECT_TRUE(r.has_line("live=1"));
    EXPECT_TRUE(r.has_line("level=5"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CarelessMarbles, ::testing::Range<std::uint64_t>(1, 21), seed_name);

// A passive player presses start and never throws: the shell's 65 s countdown runs out, and the
// lose sequence shows its panel 5 s later.
class PassiveMarbles : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(PassiveMarbles, NeverThrowingLosesWhenTheCountdownRunsOut) {
    TempDir data;
    const GameRun r = play(data, GetParam(), at(0.5, "press btnstartlvl5"), 72.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(r.trace_time("# sound lose 1.00"), 0.5 + 65.0 + 5.0, 0.1);
    EXPECT_LT(r.trace_time("# sound win 1.00"), 0.0);
    EXPECT_EQ(count_lines(r, "entre 000000000000000"), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PassiveMarbles, ::testing::Range<std::uint64_t>(1, 21), seed_name);

// From the boot with level 5 stored: the interstitial, its close, the start and a good throw.
TEST(MarblesRunner, TheBootLeadsToTheLevelAndAGoodThrowWinsThere) {
    TempDir data;
    const std::string script = "9.0 press ad_close\n9.5 press btnstartlvl5\n9.95 press multicoins\n";
    const GameRun r = run_game({"--headless", "--seed", "3", "--seconds", "13", "--data", data.str(), "--set",
                                "firsttime=0", "--set", "level=5", "--input", data.write("boot.txt", script),
                                "--trace", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double entered = r.trace_time("# scene 6 marbles");
    EXPECT_GT(entered, 8.4);
    EXPECT_LT(entered, 8.6);
    EXPECT_GT(r.trace_time("# sound win 1.00"), 10.5);
    EXPECT_EQ(testing::dump_text(testing::dump_of(r.out), "LevelText"), "Level 6");
}

// The start panel tells a first-time player what to do.
TEST(MarblesRunner, TheStartPanelSaysWhatToDo) {
    TempDir data;
    const GameRun d =
        run_game({"--headless", "--scene", "6", "--seconds", "0.2", "--data", data.str(), "--dump"});
    ASSERT_EQ(d.status, 0) << d.err;
    const std::string hint = testing::dump_text(testing::dump_of(d.out), "start_hint");
    EXPECT_NE(hint.find("green"), std::string::npos) << hint;
    EXPECT_NE(hint.find("Throw"), std::string::npos) << hint;
}

// On a desktop, Space throws like the button.
TEST(MarblesRunner, SpaceThrowsOnADesktop) {
    TempDir data;
    const GameRun r = play(
        data, 1, at(0.5, "press btnstartlvl5") + at(1.43, "key space down") + at(4.0, "key space up"), 5.0);
    ASSERT_EQ(r.status, 0) << r.err;
    const double won = r.trace_time("# sound win 1.00");
    EXPECT_GT(won, 2.0);
    EXPECT_LT(won, 4.0);
}

}  // namespace
}  // namespace pp
