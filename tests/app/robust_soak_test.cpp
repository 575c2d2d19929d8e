#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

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
        EXPECT_LT(events->back().time, 30.5) << "seed " << seed;
        int kinds = 0;
        for (const auto kind : {ScriptEvent::Kind::Tap, ScriptEvent::Kind::Stick, ScriptEvent::Kind::Key,
                                ScriptEvent::Kind::Down}) {
            kinds += std::any_of(events->begin(), events->end(),
                                 [&](const ScriptEvent& e) { return e.kind == kind; });
        }
        EXPECT_EQ(kinds, 4) << "seed " << seed << " does not play with every kind of input";
    }
}

// The suite's short soak: a few seeds from the boot through the level chain and from the first
// level, each replayed once to prove the seed and script give the same run.
TEST(Soak, AShortRandomPlayFromTheBootAndTheFirstLevelFindsNothingWrong) {
    testing::TempDir work;
    soak::SoakOptions o;
    o.binary = PP_GAME_BINARY;
    o.seeds = 3;
    o.seconds = 25.0;
    o.scenes = {"0", "1"};
    o.work_dir = work.str();
    o.replay_check = true;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    const int failed = soak::run_soak(o, report);
    std::fclose(report);
    const std::string summary(text, size);
    std::free(text);
    EXPECT_EQ(failed, 0) << summary;
    EXPECT_NE(summary.find("6 passed, 0 failed"), std::string::npos) << summary;
    EXPECT_NE(summary.find(" 1:"), std::string::npos) << "no run reached the first level: " << summary;
}

TEST(Soak, ReportsARunThatFailsWithTheCommandThatReplaysIt) {
    testing::TempDir work;
    soak::SoakOptions o;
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
