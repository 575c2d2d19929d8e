/*
 * Runs the game headless and checks its trace, its dumps and the files it leaves in the data
 * folder. Each test builds a ShellScenario, may add arguments, a config or an input script, and
 * then calls run, which reads those fields at that moment, so they must be set first. The result
 * is read in two ways: trace_time tells when a line came, and texts gives the lines in order
 * without their times.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::dump_text;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// A run of the game headless with a seed, a data folder, a deployment config and a script.
struct ShellScenario {
    // Holds the data folder and the written config and script, so a test that reads a file after
    // the run needs its scenario still in scope.
    TempDir dir;
    std::vector<std::string> args{"--headless", "--seed", "3", "--trace"};
    nlohmann::json config = nlohmann::json::object();
    std::string script;

    // Works on a copy of args, so the options added here don't pile up in the scenario. An empty
    // config is still passed, as an empty JSON object, while an empty script leaves the input
    // option out.
    GameRun run(double seconds) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--data", (dir.path() / "data").string(), "--seconds", std::to_string(seconds)});
        a.insert(a.end(), {"--config", dir.write("deployment.json", config.dump())});
        if (!script.empty()) {
            a.insert(a.end(), {"--input", dir.write("script.txt", script)});
        }
        return run_game(a);
    }
};

// The texts of the trace lines, without their times.
std::vector<std::string> texts(const GameRun& r) {
    std::vector<std::string> out;
    for (const auto& l : r.lines()) {
        // The first bracket and space end the time stamp, so "[3.00] [game] app paused: True"
        // keeps its own "[game]". Lines that don't open with a bracket, such as dumped settings,
        // are dropped.
        const auto close = l.find("] ");
        if (!l.empty() && l[0] == '[' && close != std::string::npos) {
            out.push_back(l.substr(close + 2));
        }
    }
    return out;
}

// True when the wanted lines occur in this order; other lines may lie between them.
bool contains_in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto it = lines.begin();
    for (const auto& w : wanted) {
        it = std::find(it, lines.end(), w);
        if (it == lines.end()) {
            return false;
        }
        // Stepping past the match means a text wanted twice must also occur twice.
        ++it;
    }
    return true;
}

// --- boot ------------------------------------------------------------------------------------------

TEST(ShellBoot, FirstLaunchReachesTheFirstLevelAfterEightAndAHalfSeconds) {
    ShellScenario s;
    const GameRun r = s.run(10.0);
    ASSERT_EQ(r.status, 0) << r.err;
    const double reached = r.trace_time("# scene 1 redlight");
    EXPECT_GE(reached, 8.5);
    EXPECT_LE(reached, 8.55);
    EXPECT_NEAR(r.trace_time("Showing interstitial ad."), 8.0, 0.03);
}

// The level is counted from 0, while the text on screen counts from 1: stored level 3 stays 3 and
// shows "Level 4", and stored level 7 starts over at 0 and shows "Level 1".
struct StoredLevel {
    int level;
    const char* scene_line;
    int level_after;
};

class ShellBootStored : public ::testing::TestWithParam<StoredLevel> {};

TEST_P(ShellBootStored, LeadsToTheLevelsSceneWithThreeTries) {
    ShellScenario s;
    // Storing live=2 gives the boot something to reset: the three tries and the live=0 checked
    // below can't come from an untouched value.
    s.args.insert(s.args.end(), {"--set", "firsttime=0", "--set", "level=" + std::to_string(GetParam().level),
                                 "--set", "live=2", "--dump", "--dump-settings"});
    const GameRun r = s.run(10.0);
    ASSERT_EQ(r.status, 0) << r.err;
    // A line that never came has a negative time, so this also fails when the scene isn't reached.
    EXPECT_GT(r.trace_time(GetParam().scene_line), 8.49);
    const nlohmann::json dump = dump_of(r.out);
    EXPECT_EQ(dump_text(dump, "tries"), "3");
    EXPECT_EQ(dump_text(dump, "LevelText"), "Level " + std::to_string(GetParam().level_after + 1));
    EXPECT_TRUE(r.has_line("level=" + std::to_string(GetParam().level_after)));
    EXPECT_TRUE(r.has_line("live=0"));
}

INSTANTIATE_TEST_SUITE_P(Levels, ShellBootStored,
                         ::testing::Values(StoredLevel{3, "# scene 4 glassbridge", 3},
                                           StoredLevel{7, "# scene 1 redlight", 0}),
                         [](const ::testing::TestParamInfo<StoredLevel>& p) {
                             // The test framework needs unique names here, so two cases may not
                             // share a stored level.
                             return "StoredLevel" + std::to_string(p.param.level);
                         });

// --- level flow ---------------------------------------------------------------------------------

TEST(ShellFlow, TheCountdownRunsFromTheStartButton) {
    ShellScenario s;
    s.args.insert(s.args.end(), {"--scene", "6", "--set", "firsttime=0", "--set", "level=5", "--dump"});
    s.script = "0.5 press btnstartlvl5\n";
    const GameRun r = s.run(2.0);
    ASSERT_EQ(r.status, 0) << r.err;
    // The run stops 1.5 s after the press: the first tick has passed and the second, due at 2.5 s,
    // has not.
    EXPECT_EQ(dump_text(dump_of(r.out), "timershow"), "63");
    // The start button's click, then one tick a second later.
    std::vector<double> clicks;
    for (const auto& l : r.lines()) {
        if (l.find("] # sound click 1.00") != std::string::npos) {
            // Skips the opening bracket; atof then stops by itself at the closing one.
            clicks.push_back(std::atof(l.c_str() + 1));
        }
    }
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NEAR(clicks[0], 0.5, 0.02);
    EXPECT_NEAR(clicks[1] - clicks[0], 1.0, 0.04);
}

// --- ads and services ---------------------------------------------------------------------------

TEST(ShellAds, ClosingTheBootInterstitialReloadsIt) {
    ShellScenario s;
    s.script = "9.0 press ad_close\n";
    const GameRun r = s.run(12.0);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = texts(r);
    const auto closed = std::find(lines.begin(), lines.end(), "Destroying interstitial ad.");
    ASSERT_NE(closed, lines.end()) << r.out;
    // Keeps the three-line range below from running past the end of the trace.
    ASSERT_GE(lines.end() - closed, 3);
    EXPECT_EQ(std::vector<std::string>(closed, closed + 3),
              (std::vector<std::string>{"Destroying interstitial ad.", "Loading interstitial ad.1",
                                        "Interstitial ad full screen content closed."}));
    // The close accounts for one load, so the ad was loaded just once more in the whole run.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Loading interstitial ad.1"), 2);
    EXPECT_NEAR(r.trace_time("Interstitial ad full screen content closed."), 9.0, 0.03);
}

TEST(ShellAds, TheBannerIsLoadedAtStartUp) {
    ShellScenario s;
    const GameRun r = s.run(3.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        contains_in_order(texts(r), {"Creating banner view.", "Banner view created.", "Loading banner ad."}));
    bool loaded = false;
    for (const auto& t : texts(r)) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; whatever follows the prefix is left open.
        loaded = loaded || t.rfind("Banner view loaded an ad with response : response ", 0) == 0;
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(
        contains_in_order(texts(r), {"Banner view recorded an impression.", "Banner view paid 1200 USD."}));
}

TEST(ShellAds, PauseAndResumeReachTheMediationServiceAndShowTheAppOpenAd) {
    ShellScenario s;
    s.script = "3.0 pause\n4.0 resume\n";
    const GameRun r = s.run(5.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains_in_order(
        texts(r), {"[game] app paused: True", "App State is Background", "[game] app paused: False",
                   "App State is Foreground", "App open ad full screen content opened."}));
    EXPECT_NEAR(r.trace_time("[game] app paused: True"), 3.0, 0.03);
}

TEST(ShellServices, FailedAnalyticsCheckWritesOneErrorLine) {
    ShellScenario s;
    s.config = {{"analytics", {{"dependencies", "Missing"}}}};
    const GameRun r = s.run(1.0);
    ASSERT_EQ(r.status, 0) << r.err;
    int errors = 0;
    for (const auto& t : texts(r)) {
        errors += t.rfind("ERROR ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(errors, 1);
    // Zero counts as present, since the line may come at the very start of the trace.
    EXPECT_GE(r.trace_time("ERROR Could not resolve all analytics dependencies: Missing"), 0.0);
    // A negative time means the line is absent: data collection must stay off after the failed
    // check.
    EXPECT_LT(r.trace_time("Enabling data collection."), 0.0);
    std::ifstream in(s.dir.path() / "data" / "analytics.json");
    ASSERT_TRUE(in);
    EXPECT_FALSE(nlohmann::json::parse(in).at("collection_enabled").get<bool>());
}

TEST(ShellServices, TheMediationKeyIsNeverWrittenOut) {
    ShellScenario s;
    const std::string key = "k3y-that-must-stay-hidden";
    s.config = {{"mediation", {{"app_key", key}}}};
    // Both dumps are switched on so that the search for the key covers them as well as the trace.
    s.args.insert(s.args.end(), {"--dump", "--dump-settings"});
    const GameRun r = s.run(10.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find(key), std::string::npos);
    EXPECT_EQ(r.err.find(key), std::string::npos);
    std::ifstream in(s.dir.path() / "data" / "analytics.json");
    const std::string analytics((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(analytics.find(key), std::string::npos);
    // Shows that the key from the config was really taken up; otherwise its absence from the
    // output would prove nothing.
    EXPECT_LT(r.trace_time("mediation service: started without an application key, so it serves no "
                           "interstitials"),
              0.0);
}

TEST(ShellServices, ASeededRunWithAdsAndPausesReplaysExactly) {
    ShellScenario a;
    ShellScenario b;
    // Goes through pointers so that the two scenarios themselves get the script, not copies.
    for (ShellScenario* s : {&a, &b}) {
        s->script = "2.0 pause\n2.5 resume\n9.0 press ad_close\n9.5 press Okay\n";
    }
    const GameRun ra = a.run(11.0);
    const GameRun rb = b.run(11.0);
    ASSERT_EQ(ra.status, 0) << ra.err;
    // Compares the whole output, times included, though each run has its own data folder.
    EXPECT_EQ(ra.out, rb.out);
}

}  // namespace
}  // namespace pp
