/*
 * Runs the game through run_game with bad, awkward or newcomer-style command lines and checks the
 * exit status, standard output and standard error that come back. A table of cases feeds one
 * parameterised test, which expects each run to be refused before it leaves a store behind. Other
 * tests take their expectations from the source tree: the option parser's own text is held against
 * --help, and the README's indented commands are collected, checked and run. Wherever --data is
 * passed, its folder is a temporary one, so no settings carry over from one test to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// A file that cannot be opened gives an empty string, not an error, so the caller must check that
// it found something. The empty braces are the end-of-stream iterator.
std::string read_source(const std::string& relative) {
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/" + relative);
    return {std::istreambuf_iterator<char>(in), {}};
}

// --- refusals up front ----------------------------------------------------------------------------

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the data folder
    std::string script;             // written to in.txt and passed with --input when not empty
    std::string message;            // a part of the one-line message
};

// Works on its own copy, so the shared test parameter stays unchanged. Only a leading DIR is
// replaced: "DIR/shot.png" keeps its tail from index 3 and becomes the folder's path plus
// "/shot.png".
std::vector<std::string> with_dir(std::vector<std::string> args, const TempDir& dir) {
    for (auto& a : args) {
        if (a.rfind("DIR", 0) == 0) {
            a = dir.str() + a.substr(3);
        }
    }
    return args;
}

class RefusedUpFront : public ::testing::TestWithParam<Refusal> {};

// Exit 2 and one short, printable line, before any frame runs or the store is made.
TEST_P(RefusedUpFront, WithExitTwoAndOneShortPrintableLine) {
    TempDir data;
    // The store goes into a subfolder that does not exist yet, so finding it after the run would
    // show that the game got too far.
    std::vector<std::string> args = {"--data", data.str() + "/store"};
    for (const auto& a : with_dir(GetParam().args, data)) {
        args.push_back(a);
    }
    if (!GetParam().script.empty()) {
        const auto path = data.path() / "in.txt";
        // Binary mode and a std::string keep NUL and escape bytes as they are. The temporary
        // stream closes at the end of this statement, so the script is complete before the game
        // reads it.
        std::ofstream(path, std::ios::binary) << GetParam().script;
        args.insert(args.end(), {"--input", path.string()});
    }
    const GameRun r = run_game(args);
    EXPECT_EQ(r.status, 2) << r.err.substr(0, 300);
    // This has to stop the test, because the end() - 1 below is undefined on an empty string.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);
    // The bound matters for input such as the name of a million letters, which must be cut short
    // in the message and not echoed whole.
    EXPECT_LE(r.err.size(), 400u) << r.err.substr(0, 300);
    // The range leaves out the last character. With exactly one newline counted above and none
    // allowed here, that newline must end the text. The cast keeps UTF-8 bytes from 0x80 up from
    // comparing as negative where char is signed.
    EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end() - 1, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    })) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err.substr(0, 300);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "store"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "shot.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedUpFront,
    ::testing::Values(
        Refusal{
            "SecondsThatOverflowTheFrameCount", {"--headless", "--seconds", "1e18"}, "", "from 0 to 86400"},
        Refusal{"SecondsThatWouldRunForEver", {"--headless", "--seconds", "1e16"}, "", "from 0 to 86400"},
        Refusal{"AScreenshotAfterTheEnd",
                {"--screenshot", "DIR/shot.png", "--at", "5", "--seconds", "2"},
                "",
                "comes after the end of the run"},
        Refusal{"AnUnwritableScreenshot",
                {"--screenshot", "/nonexistent-folder/shot.png", "--at", "1"},
                "",
                "cannot write the screenshot"},
        Refusal{"AnEndlessInputFile", {"--headless", "--input", "/dev/zero"}, "", "not a regular file"},
        Refusal{"AnEndlessConfig", {"--headless", "--config", "/dev/zero"}, "", "not a regular file"},
        Refusal{"ARandomConfig", {"--headless", "--config", "/dev/urandom"}, "", "not a regular file"},
        Refusal{"AFolderAsInput", {"--headless", "--input", "/tmp"}, "", "it is a folder"},
        Refusal{"ARecordingPastTheLongestRun",
                {"--headless"},
                [] {
                    std::string s;
                    for (int i = 0; i < 86401; ++i) {
                        s += "0 frame 1\n";
                    }
                    return s;
                }(),
                "in.txt:86401: the recorded frames last past 86400 seconds"},
        Refusal{
            "ALineOfNulBytes", {"--headless"}, std::string(5000, '\0') + "\n", "in.txt:1: the time \"\\x00"},
        Refusal{"EscapeSequences", {"--headless"}, "0.5 \x1b[2J\x1b[31mred\n", "unknown action \"\\x1b[2J"},
        Refusal{"AHugeName", {"--headless"}, "0.5 " + std::string(1000000, 'n') + "\n", "...\""},
        Refusal{"ADirectionChangingName", {"--headless"}, "0.5 press ok\xe2\x80\xaetxt\n", "\\u{202e}"},
        Refusal{"AControlCharacterInAKey", {"--headless"}, "0.5 key a\x07 down\n", "the key name \"a\\x07\""},
        Refusal{"AnEscapeInAnOption", {"--headless", "--fps", "6\x1b[0m"}, "", "not \"6\\x1b[0m\""}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

// --- what a newcomer reads --------------------------------------------------------------------------

TEST(CommandLine, HelpExplainsEveryOptionTheParserKnowsTheScriptAndTheExitStatuses) {
    const GameRun r = run_game({"--help"});
    ASSERT_EQ(r.status, 0);
    // Every option the parser accepts has a line of its own.
    const std::string parser = read_source("app/options.cpp");
    // This depends on the parser comparing its argument in the form a == "--name". Group 1 is the
    // option with its dashes, and the set drops repeats.
    const std::regex option("a == \"(--[a-z-]+)\"");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(parser.begin(), parser.end(), option); it != std::sregex_iterator();
         ++it) {
        options.insert((*it)[1]);
    }
    // Guards against a vacuous pass: if the source were not found or its comparisons were written
    // differently, the loop below would have nothing to check.
    ASSERT_GE(options.size(), 18u);
    for (const auto& o : options) {
        // An option may open a line, follow a comma, or end a line after a comma. The space or
        // newline after the name keeps --set-string from counting as the explanation of --set.
        const bool documented = r.out.find("\n  " + o + " ") != std::string::npos ||
                                r.out.find(", " + o + " ") != std::string::npos ||
                                r.out.find(", " + o + "\n") != std::string::npos;
        EXPECT_TRUE(documented) << o << " is not explained in --help";
    }
    for (const char* action : {"down X Y", "up X Y", "move X Y", "tap X Y", "key NAME down|up", "stick H V",
                               "press NAME", "rclick", "pause", "resume"}) {
        EXPECT_NE(r.out.find(action), std::string::npos) << action;
    }
    EXPECT_NE(r.out.find("bottom left"), std::string::npos);
    EXPECT_NE(r.out.find("Exit status: 0"), std::string::npos);
    EXPECT_NE(r.out.find("2 on a bad"), std::string::npos);
}

// The trace of a run: every line but the seed line.
std::vector<std::string> without_seed(const GameRun& r, std::string& seed) {
    std::vector<std::string> out;
    for (const auto& l : r.lines()) {
        const auto at = l.find("] # seed ");
        if (at != std::string::npos) {
            // The marker is nine characters long, so "[0.000] # seed 42" leaves "42". Without such
            // a line the caller's string stays as it was, which is how a missing seed shows up as
            // empty.
            seed = l.substr(at + 9);
        } else {
            out.push_back(l);
        }
    }
    return out;
}

TEST(CommandLine, ARunWithoutASeedPrintsTheSeedItPickedAndReplaysWithIt) {
    // Two folders, because settings stored by the first run could change the course of the second.
    // The script lives in the first folder and serves both runs.
    TempDir a;
    TempDir b;
    const std::string script = a.write("in.txt", "0.5 press Okay\n1.0 stick 0 1\n6.0 stick 0 0\n");
    const GameRun first = run_game(
        {"--headless", "--scene", "1", "--seconds", "8", "--trace", "--data", a.str(), "--input", script});
    ASSERT_EQ(first.status, 0) << first.err;
    std::string seed;
    const auto trace = without_seed(first, seed);
    ASSERT_FALSE(seed.empty()) << "no \"# seed N\" line";
    // The text goes straight back in as the value of --seed, so anything but digits would make the
    // replay fail for a misleading reason.
    ASSERT_TRUE(std::all_of(seed.begin(), seed.end(), [](char c) { return c >= '0' && c <= '9'; })) << seed;
    const GameRun again = run_game({"--headless", "--scene", "1", "--seconds", "8", "--trace", "--data",
                                    b.str(), "--input", script, "--seed", seed});
    std::string same_seed;
    EXPECT_EQ(without_seed(again, same_seed), trace);
    EXPECT_EQ(same_seed, seed);
}

TEST(CommandLine, ErrorsReachStandardErrorAndTheTraceShowsTheStartUpFromItsFirstLine) {
    TempDir data;
    std::ofstream(data.path() / "settings.sqlite3") << "not a store at all, just some text";
    const GameRun plain = run_game({"--headless", "--seconds", "1", "--data", data.str()});
    ASSERT_EQ(plain.status, 0);
    // Counts log lines by their level marker. Each search starts one character past the last hit,
    // which is what lets the loop end.
    const auto error_lines = [](const std::string& text) {
        std::size_t n = 0;
        for (auto at = text.find("] ERROR "); at != std::string::npos; at = text.find("] ERROR ", at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_NE(plain.err.find("ERROR the settings store"), std::string::npos) << plain.err;
    EXPECT_EQ(error_lines(plain.err), 1u) << plain.err;
    EXPECT_TRUE(plain.out.empty()) << "errors go to standard error, not to the output";

    // The first run had this folder open and may have changed what is in it, so the traced run
    // starts from a new folder with the same broken store.
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    std::ofstream(data.path() / "settings.sqlite3") << "not a store at all, just some text";
    const GameRun traced = run_game({"--headless", "--seconds", "1", "--data", data.str(), "--trace"});
    ASSERT_EQ(traced.status, 0);
    const auto lines = traced.lines();
    ASSERT_FALSE(lines.empty());
    // A reverse search limited to position 0 is a prefix test: the error has to be the first line
    // of the trace, stamped at time zero.
    EXPECT_EQ(lines[0].rfind("[0.000] ERROR the settings store", 0), 0u) << lines[0];
    // Tracing must add the error to the output without taking it away from standard error.
    EXPECT_NE(traced.err.find("ERROR the settings store"), std::string::npos) << traced.err;
}

TEST(CommandLine, AStoreMessageShowsAFolderNameWithControlCharactersOnOneLine) {
    TempDir root;
    const auto data = root.path() / "odd\nname\x1b[2J";
    std::filesystem::create_directories(data);
    std::ofstream(data / "settings.sqlite3") << "not a store at all, just some text";
    const GameRun r = run_game({"--headless", "--seconds", "0", "--data", data.string()});
    // A store that cannot be read is reported, but it does not stop the run.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("odd\\x0aname\\x1b[2J"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    // The newline inside the folder name must not add a second line, so the one counted here is
    // the message's own.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(CommandLine, DumpedSettingsAreOneLineEachWithControlCharactersEscaped) {
    TempDir data;
    const GameRun r = run_game({"--headless", "--seconds", "0", "--data", data.str(), "--set-string",
                                "note=two\nlines", "--set-string", "k\x1b[31m=\tx\\y", "--dump-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has_line("note=two\\x0alines")) << r.out;
    // Both the key and the value are escaped. A backslash is doubled, so a stored backslash
    // followed by x09 can be told from an escaped tab.
    EXPECT_TRUE(r.has_line("k\\x1b[31m=\\x09x\\\\y")) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

// --- the README ---------------------------------------------------------------------------------

// The README outside "How to play": its commands, as a newcomer would type them.
std::vector<std::string> readme_commands() {
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/README.md");
    std::vector<std::string> out;
    bool play_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            // Worked out afresh at each second-level heading, so the next one ends the section. A
            // "### " heading does not match the prefix and leaves the flag alone.
            play_section = line == "## How to play";
        }
        // Four leading spaces mark a Markdown code line. The last condition drops lines of spaces
        // only, for which substr would be given npos and throw.
        if (!play_section && line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
            out.push_back(line.substr(line.find_first_not_of(' ')));
        }
    }
    return out;
}

// A reader who ran only one of the two set-up commands (the play one builds build/release, the
// test one build/default) must still find, before a command, the build that makes its binary.
TEST(Readme, EveryBuildPathItNamesIsBuiltByACommandBeforeItAndEveryFileExists) {
    const auto commands = readme_commands();
    ASSERT_FALSE(commands.empty());
    const std::regex build_dir("build/([a-z]+)/");
    // Paths of the tree, as words of their own (not the tails of build paths).
    const std::regex file(R"((^|\s)((scripts|services|tools|tests|\.ci)/[A-Za-z0-9_./-]+))");
    // Grows as the commands are read in order, so a build path is compared only with the cmake
    // commands up to and including its own line.
    std::string built;
    for (const auto& c : commands) {
        if (c.rfind("cmake ", 0) == 0) {
            built += c + "\n";
        }
        for (auto it = std::sregex_iterator(c.begin(), c.end(), build_dir); it != std::sregex_iterator();
             ++it) {
            // For "build/release/app/x" group 1 is "release", so the text looked for is "cmake
            // --build --preset release".
            EXPECT_NE(built.find("cmake --build --preset " + (*it)[1].str()), std::string::npos)
                << c << ": no command before it builds build/" << (*it)[1];
        }
        for (auto it = std::sregex_iterator(c.begin(), c.end(), file); it != std::sregex_iterator(); ++it) {
            // Group 2 is the path without the blank that may come before it.
            EXPECT_TRUE(std::filesystem::exists(std::string(PP_SOURCE_DIR) + "/" + (*it)[2].str())) << c;
        }
    }
}

TEST(Readme, ItsGameCommandsRunWithTheirOptions) {
    int run = 0;
    for (const auto& c : readme_commands()) {
        const std::string program = c.substr(0, c.find(' '));
        const std::string name = "app/playground-peril";
        // Takes commands whose first word starts with build/ and ends in the game's path. The size
        // test comes before the subtraction, which would otherwise wrap around for a short word.
        if (program.rfind("build/", 0) != 0 || program.size() < name.size() ||
            program.compare(program.size() - name.size(), name.size(), name) != 0) {
            continue;
        }
        // A command that replays a file an earlier window session left in the user's folder has
        // nothing to play on a fresh clone.
        if (c.find(" ~/") != std::string::npos) {
            continue;
        }
        const auto at = c.find(name);
        std::vector<std::string> args;
        // Splits on white space alone, with no shell in between, so quotes in a command would
        // reach the game as ordinary characters.
        std::istringstream words(c.substr(at + std::string("app/playground-peril").size()));
        TempDir data;
        for (std::string w; words >> w;) {
            args.push_back(w);
        }
        // Stops one short of the end, because each match writes to the argument after it.
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "--data") {
                args[i + 1] = data.str();  // never the user's folder
            } else if (args[i] == "--config" || args[i] == "--input") {
                // The README gives these paths relative to the top of the tree, which need not be
                // the folder the test runs in.
                args[i + 1] = std::string(PP_SOURCE_DIR) + "/" + args[i + 1];
            }
        }
        const GameRun r = run_game(args);
        EXPECT_EQ(r.status, 0) << c << "\n" << r.err;
        ++run;
    }
    // Without this, a README whose commands were all skipped would pass.
    EXPECT_GE(run, 1) << "the README shows no headless command";
}

}  // namespace
}  // namespace pp
