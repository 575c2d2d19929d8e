#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/run_game.h"

namespace pp {
namespace {

using testing::run_game;
using testing::TempDir;

// From the boot through its interstitial into the red light, a careful run to the finish, then
// five stars on the rating popup of the win panel.
const char* k_first_evening = R"(9.0 press ad_close
9.5 press Okay
9.82 stick 0 1
14.25 stick 0 0
21.58 stick 0 1
24.95 stick 0 0
31.15 stick 0 1
33.95 stick 0 0
39.78 stick 0 1
42.17 stick 0 0
47.8 stick 0 1
49.85 stick 0 0
57.0 press rate_us
57.5 press RateGame5
58.0 press Submit
)";

bool all_digits(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// A first launch with the default deployment and nothing wrong: not a line on standard error,
// and no trace line that says nothing but a number.
TEST(QuietLaunch, AFirstLaunchIntoTheFirstLevelAndTheRatePromptWritesNoErrorOrWarning) {
    TempDir dir;
    const auto r =
        run_game({"--headless", "--seed", "3", "--seconds", "60", "--data", (dir.path() / "fresh").string(),
                  "--input", dir.write("play.txt", k_first_evening), "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The run went where it should: the level, its win, the five-star rating.
    EXPECT_GT(r.trace_time("# scene 1 redlight"), 8.0);
    EXPECT_GT(r.trace_time("# sound win 1.00"), 40.0);
    EXPECT_TRUE(r.has_line("rate=false"));
    for (const auto& line : r.lines()) {
        const auto close = line.find("] ");
        if (!line.empty() && line[0] == '[' && close != std::string::npos) {
            EXPECT_FALSE(all_digits(line.substr(close + 2))) << line;
        }
    }
}

}  // namespace
}  // namespace pp
