#include <gtest/gtest.h>

#include <string>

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
    // Caught in the first red frame, shot half a second later, falls 0.1 s after the shot.
    EXPECT_NEAR(lose - red, 0.6, 0.05);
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
