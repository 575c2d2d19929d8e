/*
 * Checks the headless runner from its command line: which scenes a run reaches, what it leaves in
 * the settings store, which arguments and scripts it refuses, and that a seed repeats a run. A
 * typical test writes a small timed script into a temporary folder, starts the game with chosen
 * settings, and reads the trace, the scene dump or the settings dump from standard output. The
 * settings dump shows the state after the run, so it tells what the script changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::dump_text;
using testing::run_game;
using testing::TempDir;

TEST(Runner, AFirstLaunchWritesTheDefaultsAndReachesTheFirstLevel) {
    TempDir data;
    // The store starts empty and no --set is given, so the settings in the dump come from the game
    // itself. The script closes the ad at 9 seconds, which leaves one second to reach the first
    // level.
    const auto r = run_game({"--headless", "--seed", "1", "--data", data.str(), "--seconds", "10", "--input",
                             data.write("boot.txt", "9.0 press ad_close\n"), "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The boot scene may become active at time zero, so zero is allowed here. The level has to
    // come strictly later.
    EXPECT_GE(r.trace_time("# scene 0 boot"), 0.0);
    EXPECT_GT(r.trace_time("# scene 1 redlight"), 0.0);
    for (const char* line : {"count=1", "coin=0", "level=0", "live=0", "firsttime=0", "skin0=1", "skin8=0"}) {
        EXPECT_TRUE(r.has_line(line)) << line;
    }
    EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.sqlite3"));
}

TEST(Runner, TheTriesLabelOfTheFirstLevelShowsThreeAndClearsTheLostTries) {
    TempDir data;
    const auto r =
        run_game({"--headless", "--scene", "1", "--seconds", "0.5", "--data", data.str(), "--set", "level=0",
                  "--set", "live=2", "--set", "firsttime=0", "--dump", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The label and the store are checked separately: the label must read 3 although the run began
    // with live=2, and the dump below must show that live was written back as 0.
    EXPECT_EQ(dump_text(dump_of(r.out), "tries"), "3");
    EXPECT_TRUE(r.has_line("live=0"));
}

TEST(Runner, KeyAResetsEverythingButThePlayerCounterAndMenuThenTheDefaultsReturn) {
    TempDir data;
    // The script opens with a comment line, which the runner has to skip. The key is released
    // again a tenth of a second later.
    const std::string script =
        data.write("reset.txt", "# reset with the debug key\n0.5 key a down\n0.6 key a up\n");
    // The run starts from values unlike those expected afterwards, so a reset that did nothing
    // would be noticed: level 2, coin 30 and playerCounter 9 must all end at 0. The menu value of
    // 4 must come through unchanged.
    const auto r = run_game(
        {"--headless",      "--scene",     "3",      "--seconds", "1",     "--data",  data.str(),
         "--set",           "firsttime=0", "--set",  "level=2",   "--set", "coin=30", "--set",
         "playerCounter=9", "--set",       "menu=4", "--input",   script,  "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The reload of scene 3 is the second time it becomes active.
    int loads = 0;
    for (const auto& l : r.lines()) {
        // The comparison gives 0 or 1, so the sum is the number of matching lines.
        loads += l.find("# scene 3 tugofwar") != std::string::npos;
    }
    EXPECT_EQ(loads, 2);
    for (const char* line : {"level=0", "coin=0", "playerCounter=0", "menu=4", "firsttime=0", "count=1"}) {
        EXPECT_TRUE(r.has_line(line)) << line;
    }
}

TEST(Runner, KeyNWithoutLevelContentRaisesTheLevelWithoutAReload) {
    TempDir data;
    const std::string script = data.write("n.txt", "0.2 key n down\n0.3 key n up\n");
    const auto r =
        run_game({"--headless", "--scene", "2", "--seconds", "1", "--data", data.str(), "--set",
                  "firsttime=0", "--set", "level=1", "--input", script, "--trace", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The level starts at 1, so one press held for a tenth of a second must raise it once, not
    // once per frame.
    EXPECT_TRUE(r.has_line("level=2"));
    int scene_lines = 0;
    for (const auto& l : r.lines()) {
        // Matches a line for whichever scene becomes active, so a reload and a move to another
        // scene would both push the count past the one first load.
        scene_lines += l.find("] # scene ") != std::string::npos;
    }
    EXPECT_EQ(scene_lines, 1);
}

TEST(Runner, ListsTheScenesInBuildOrder) {
    const auto r = run_game({"--list-scenes"});
    ASSERT_EQ(r.status, 0);
    const auto lines = r.lines();
    // Stops the test before lines[7] could be read out of range, and leaves room for scenes listed
    // after these eight.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "0 boot");
    EXPECT_EQ(lines[1], "1 redlight");
    EXPECT_EQ(lines[7], "7 finalduel");
}

// One refused run. The args are added after a valid start of the command line, so the fault under
// test is the only one.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    std::string script;   // written to in.txt and passed with --input when not empty
    std::string message;  // a part of the one-line message
};

class RunnerRefuses : public ::testing::TestWithParam<BadRun> {};

TEST_P(RunnerRefuses, WithExitTwoAOneLineMessageAndAnUntouchedStore) {
    TempDir data;
    // The valid --set gives the game something to store, so a settings file found after the run
    // would show that it acted before it had checked the rest.
    std::vector<std::string> args = {"--headless", "--data", data.str(), "--set", "level=5"};
    for (const auto& a : GetParam().args) {
        args.push_back(a);
    }
    // Cases without a script add nothing here. MissingValue relies on that: --seconds must stay
    // the last argument to have no value.
    if (!GetParam().script.empty()) {
        args.push_back("--input");
        args.push_back(data.write("in.txt", GetParam().script));
    }
    const auto r = run_game(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The data folder itself exists already, so the check is for the store file inside it.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "settings.sqlite3"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerRefuses,
    ::testing::Values(
        BadRun{"UnknownOption", {"--frobnicate"}, "", "unknown option \"--frobnicate\""},
        BadRun{"MissingValue", {"--seconds"}, "", "--seconds needs a value"},
        BadRun{"BadNumber", {"--fps", "sixty"}, "", "--fps"},
        BadRun{"BadSet", {"--set", "level"}, "", "KEY=INT"},
        BadRun{"UnknownScene", {"--scene", "moon"}, "", "no scene \"moon\""},
        BadRun{"MissingInputFile", {"--input", "/nonexistent/script.txt"}, "", "cannot read"},
        BadRun{"BadConfig", {"--config", "/nonexistent/config.json"}, "", "config"},
        BadRun{"UnknownAction", {}, "0.5 tap 0.5 0.5\n1.0 jump\n", "in.txt:2: unknown action \"jump\""},
        BadRun{"BadTime", {}, "soon tap 0.5 0.5\n", "in.txt:1:"},
        BadRun{"OffScreen", {}, "\n# ok\n0.1 tap 1.5 0.2\n", "in.txt:3:"},
        BadRun{"StickRange", {}, "0.1 stick 2 0\n", "in.txt:1:"},
        BadRun{"KeyState", {}, "0.1 key a sideways\n", "in.txt:1:"}),
    [](const ::testing::TestParamInfo<BadRun>& p) { return std::string(p.param.name); });

TEST(Runner, APressOfANameNoActiveElementHasStopsTheRunNamingTheLine) {
    TempDir data;
    // Both lines are well formed, so the script is accepted and the run begins. Whether an element
    // has that name can only be found out when the press comes due at 0.5 seconds, yet the exit
    // status is 2, as for a refusal up front.
    const std::string script = data.write("press.txt", "0.1 stick 0 1\n0.5 press no_such_button\n");
    const auto r =
        run_game({"--headless", "--scene", "1", "--seconds", "2", "--data", data.str(), "--input", script});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("press.txt:2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no_such_button"), std::string::npos) << r.err;
}

TEST(Runner, TheSameSeedAndScriptGiveTheSameTrace) {
    TempDir a;
    TempDir b;
    const std::vector<std::string> common = {"--headless", "--seed", "5", "--seconds", "10", "--trace"};
    // The two commands differ only in their data folder. A shared folder would let settings saved
    // by the first run alter the second.
    auto args_a = common;
    args_a.insert(args_a.end(), {"--data", a.str()});
    auto args_b = common;
    args_b.insert(args_b.end(), {"--data", b.str()});
    const auto ra = run_game(args_a);
    const auto rb = run_game(args_b);
    ASSERT_EQ(ra.status, 0);
    // The whole output is compared, time stamps included, so the trace must not depend on the real
    // clock.
    EXPECT_EQ(ra.out, rb.out);
}

}  // namespace
}  // namespace pp
