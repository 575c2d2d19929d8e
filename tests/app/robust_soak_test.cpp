#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "support/run_game.h"
#include "tools/soak/soak.h"

namespace pp {
namespace {

TEST(SoakScript, IsTheSameForASeedAndParsesAsAValidScriptOfTheGivenLength) {
    EXPECT_EQ(soak::make_script(4, 30.0), soak::make_script(4, 30.0));
    EXPECT_NE(soak::make_script(4, 30.0), soak::make_script(5, 30.0));
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        std::istringstream in(soak::make_script(seed, 30.0));
        std::string error;
        const auto events = parse_input_script(in, "soak", error);
        ASSERT_TRUE(events) << "seed " << seed << ": " << error;
        ASSERT_GT(events->size(), 40u) << "seed " << seed;
        // Half a second of slack past the 30 asked for, so closing events may fall just after the
        // end.
        EXPECT_LT(events->back().time, 30.5) << "seed " << seed;
        int kinds = 0;
        for (const auto kind : {ScriptEvent::Kind::Tap, ScriptEvent::Kind::Stick, ScriptEvent::Kind::Key,
                                ScriptEvent::Kind::Down}) {
            // Each any_of adds 0 or 1, so a total of 4 means that every listed kind occurs,
            // however often.
            kinds += std::any_of(events->begin(), events->end(),
                                 [&](const ScriptEvent& e) { return e.kind == kind; });
        }
        EXPECT_EQ(kinds, 4) << "seed " << seed << " does not play with every kind of input";
    }
}

// The suite's short soak: a few seeds from every scene the binary lists (the boot plays on
// through the level chain), each replayed once to prove the seed and script give the same run.
TEST(Soak, AShortRandomPlayFromEveryStartSceneFindsNothingWrong) {
    testing::TempDir work;
    soak::SoakOptions o;
    o.binary = PP_GAME_BINARY;
    o.seeds = 3;
    o.seconds = 25.0;
    o.work_dir = work.str();
    o.replay_check = true;
    const std::vector<std::string> scenes = soak::start_scenes(o);
    ASSERT_GE(scenes.size(), 11u) << "the boot, seven levels and three guard days";
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    const int failed = soak::run_soak(o, report);
    std::fclose(report);
    const std::string summary(text, size);
    std::free(text);
    EXPECT_EQ(failed, 0) << summary;
    EXPECT_NE(summary.find(std::to_string(3 * scenes.size()) + " passed, 0 failed"), std::string::npos)
        << summary;
    // Random play gets from the boot into play (a level or a guard day), not only to the menus.
    // The boot's ads hold the game until closed, and random taps seldom find an ad's close button,
    // so the guard button, open from the start, is the way in these seeds take.
    bool boot_reached_play = false;
    o.replay_check = false;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const auto reached = soak::run_one(o, seed, "0").scenes_reached;
        boot_reached_play |=
            std::any_of(reached.begin(), reached.end(), [](int scene) { return scene != 0; });
    }
    EXPECT_TRUE(boot_reached_play);
    for (const std::string& scene : scenes) {
        EXPECT_NE(summary.find(" " + scene + ":"), std::string::npos)
            << "scene " << scene << " never became active: " << summary;
    }
}

TEST(Soak, ReportsARunThatFailsWithTheCommandThatReplaysIt) {
    testing::TempDir work;
    soak::SoakOptions o;
    // Ends at once with status 1 whatever its arguments, which gives a sure failure without a
    // broken game.
    o.binary = "/bin/false";
    o.seconds = 1.0;
    o.work_dir = work.str();
    const soak::RunResult r = soak::run_one(o, 9, "0");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.problem.find("exit status 1"), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find("--seed 9"), std::string::npos) << r.problem;
}

}  // namespace
}  // namespace pp
