/*
 * Gives the game files and stored values that it should refuse or tame, and checks the result from
 * outside the process. Pipes and malformed JSON must end in exit status 2 with one printable line,
 * while odd deployment texts and out-of-range settings must let the run finish with harmless
 * output. Most cases go through run_game. The memory test starts the binary itself, because it
 * needs the resource usage of that one child, and compares a run with the largest script to a run
 * without one.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The count comes first for a reason: it proves the text is not empty before end() - 1 is formed.
// One newline in total and no control character before the last position together mean that the
// newline ends the text.
bool one_printable_line(const std::string& err) {
    return std::count(err.begin(), err.end(), '\n') == 1 &&
           std::none_of(err.begin(), err.end() - 1,
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// --- files that are not files --------------------------------------------------------------------

class PipeGiven : public ::testing::TestWithParam<const char*> {};

// A pipe nobody writes to would block the open for ever: it is refused at once.
TEST_P(PipeGiven, IsRefusedWithExitTwoAndOneLineInsteadOfWaitingForAWriter) {
    TempDir dir;
    const auto fifo = dir.path() / "pipe";
    // Nothing opens the other end, so a plain blocking open for reading would hang here and the
    // test would not return.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const GameRun r =
        run_game({"--headless", "--seconds", "1", "--data", dir.str() + "/data", GetParam(), fifo.string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(one_printable_line(r.err)) << r.err;
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    // The refusal must come before the data folder is made.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

INSTANTIATE_TEST_SUITE_P(Options, PipeGiven, ::testing::Values("--input", "--config"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Index 2 is the first letter after the dashes, 'i' for --input and
                             // 'c' for --config. The options themselves cannot serve as names,
                             // since Google Test does not allow dashes there.
                             return std::string(p.param[2] == 'i' ? "AsInput" : "AsConfig");
                         });

// --- a config that is not JSON ----------------------------------------------------------------

struct BadJson {
    const char* name;
    std::string text;
    // Compared as text right after "not valid JSON at ", so it must match the game's wording, with
    // lines and columns counted from 1.
    const char* position;
};

class BadConfig : public ::testing::TestWithParam<BadJson> {};

TEST_P(BadConfig, IsRefusedNamingTheLineAndColumn) {
    TempDir dir;
    const std::string config = dir.write("deploy.json", GetParam().text);
    const GameRun r = run_game({"--headless", "--seconds", "0", "--data", dir.str(), "--config", config});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(one_printable_line(r.err)) << r.err;
    EXPECT_NE(r.err.find(std::string("not valid JSON at ") + GetParam().position), std::string::npos)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfig,
    ::testing::Values(BadJson{"AMissingComma", "{\n  \"ads\": {\n    \"a\": 1\n    \"b\": 2\n  }\n}\n",
                              "line 4, column 7"},
                      BadJson{"ATrailingComma", "{\"ads\": {\"a\": 1,}}", "line 1, column 17"},
                      BadJson{"CutShort", "{\n\"ads\": {\n", "line 3, column 1"},
                      BadJson{"AControlCharacterInAString", "{\"a\": \"x\x01y\"}", "line 1, column 9"}),
    [](const ::testing::TestParamInfo<BadJson>& p) { return std::string(p.param.name); });

// --- deployment texts in the log ----------------------------------------------------------------

TEST(DeploymentText, CannotForgeATraceLineOrPrintEscapeCodes) {
    TempDir dir;
    // The raw string leaves the escapes for the JSON parser, which turns them into a real newline,
    // ESC and carriage return. Printed as they are, they would start a line that looks like a
    // scene change.
    const std::string config = dir.write(
        "deploy.json",
        R"({"mediation": {"advertiser_id": "x\n[0.000] # scene 7 finalduel\u001b[2J\r[0.000] win"}})");
    const GameRun r = run_game(
        {"--headless", "--seconds", "1", "--data", dir.str() + "/data", "--config", config, "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.has_line("[0.000] # scene 7 finalduel")) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    // The checks above would also pass if the text were dropped, so this one demands it in escaped
    // form, with the forged part still inside a single line.
    bool shown = false;
    for (const auto& line : r.lines()) {
        shown = shown || line.find("advertiser id: x\\x0a[0.000] # scene 7 finalduel\\x1b[2J\\x0d") !=
                             std::string::npos;
    }
    EXPECT_TRUE(shown) << r.out;
}

// --- stored values the game would never write -----------------------------------------------------

struct StoredCase {
    const char* name;
    std::vector<std::string> args;
    const char* shown;    // a text the dump must hold
    const char* warning;  // the one warning line's key
    const char* kept;     // the --dump-settings line, as stored
};

class OutOfRange : public ::testing::TestWithParam<StoredCase> {};

TEST_P(OutOfRange, ShowsTheNearestSoundValueWarnsOnceAndKeepsTheStoredOne) {
    TempDir dir;
    std::vector<std::string> args = {"--headless", "--seconds",      "1", "--data", dir.str(),
                                     "--dump",     "--dump-settings"};
    // The case's own options follow the common ones. Its --set values put the unsound number in
    // the store before the scene is shown.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const GameRun r = run_game(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected text includes its JSON quotes, so it must be a whole string in the dump: "Level
    // 1" cannot match the start of a longer label.
    EXPECT_NE(r.out.find(GetParam().shown), std::string::npos) << GetParam().shown;
    // One line in total means that the warning is not repeated while frames go by and that nothing
    // else is reported.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(std::string("WARNING the stored setting \"") + GetParam().warning + "\" holds"),
              std::string::npos)
        << r.err;
    // The correction is for display only, and the store must keep the odd number. On failure just
    // the last 2000 characters are printed, and the size test keeps that subtraction from wrapping
    // around.
    EXPECT_TRUE(r.has_line(GetParam().kept)) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
}

// 2147483647 is the largest 32-bit int, so adding one to it for a label would overflow. The
// expected label is "Level 8", and -5 must give "Level 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRange,
    ::testing::Values(StoredCase{"ALevelAtTheTopOfTheIntegers",
                                 {"--scene", "1", "--set", "level=2147483647", "--set", "firsttime=0"},
                                 "\"Level 8\"",
                                 "level",
                                 "level=2147483647"},
                      StoredCase{"ANegativeLevel",
                                 {"--scene", "1", "--set", "level=-5", "--set", "firsttime=0"},
                                 "\"Level 1\"",
                                 "level",
                                 "level=-5"},
                      StoredCase{"ADayPastTheLast",
                                 {"--scene", "guard_day1", "--set", "Day=999"},
                                 "\"Day 1 of 3 \u00b7 round 999\"",
                                 "Day",
                                 "Day=999"},
                      StoredCase{"ANegativeDay",
                                 {"--scene", "guard_day2", "--set", "Day=-40"},
                                 "\"Day 2 of 3\"",
                                 "Day",
                                 "Day=-40"}),
    [](const ::testing::TestParamInfo<StoredCase>& p) { return std::string(p.param.name); });

// --- a big script ----------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_sanitized = true;
#else
// A constant tested at run time, not an #if around the test, so the test body is compiled in both
// kinds of build.
constexpr bool k_sanitized = false;
#endif

// The largest script the runner takes costs memory in proportion to its size, not twenty times it.
TEST(BigScript, OfTheLargestSizeTakesMemoryInProportion) {
    if (k_sanitized) {
        GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    }
    TempDir dir;
    const auto path = dir.path() / "big.txt";
    {
        // The inner block closes the stream, so the whole file is written out before a child reads
        // it.
        std::ofstream out(path, std::ios::binary);
        const std::string line = "0.5 tap 0.5 0.5\n";
        // The line is 16 bytes long, so the loop writes 1048576 of them and fills the 16 MiB
        // exactly. The test on n + 1 stops it before a line would go past the limit.
        for (std::size_t n = 0; (n + 1) * line.size() <= 16u * 1024 * 1024; ++n) {
            out << line;
        }
    }
    auto peak_kib = [&](const std::vector<std::string>& extra) {
        std::string bin = PP_GAME_BINARY;
        std::vector<std::string> args = {bin, "--headless", "--seconds", "0", "--data", dir.str() + "/data"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers lead into the strings of args, so args must not change from here on. execv
        // also needs the null pointer at the end.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            execv(bin.c_str(), argv.data());
            // Reached only if execv fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test process, and 127 then fails the status
            // check below.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // wait4 gives the usage of this child alone, where getrusage for children would report the
        // largest one so far. Linux counts ru_maxrss in KiB.
        wait4(pid, &status, 0, &usage);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // long.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return static_cast<long>(usage.ru_maxrss);
    };
    // The baseline takes out what the game needs without a script, so the difference is the cost
    // of the script.
    const long bare = peak_kib({});
    const long with_script = peak_kib({"--input", path.string()});
    // Sixteen MiB of text: the text itself and a compact record per line, well under 8 times it.
    EXPECT_LT(with_script - bare, 8L * 16 * 1024)
        << "bare " << bare << " KiB, with the script " << with_script;
}

}  // namespace
}  // namespace pp
