/*
 * Checks that a play session can be written down as an input script and played back to the same
 * result. The first tests stay in the process: they parse script lines, send text and pointer
 * positions through their written form, and feed events to an engine frame by frame. The later
 * ones start the game itself, record a window session, and replay the recording headless to
 * compare trace and end state. The last two look at the log and recording left in the data folder
 * after an error line or a crash. Tests that open a window skip when there is no display.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/input_recorder.h"
#include "app/input_script.h"
#include "support/dump_json.h"
#include "support/engine_fixture.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The name "rec" stands in for a file name and comes back at the front of error messages, as in
// "rec:2: ". The result is empty when the text does not parse, and error then says why.
std::optional<std::vector<ScriptEvent>> parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return parse_input_script(in, "rec", error);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than a
// failure, which the crash test relies on while it waits for a log that may not exist yet.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A dump without the skeletons' bones: a window poses them as it draws, a headless run never does.
nlohmann::json without_bones(nlohmann::json node) {
    // The node is a copy, so the caller's dump keeps its bones. Only these three keys are followed
    // downwards; other fields stay as they are and are still compared.
    if (node.is_object()) {
        for (const char* key : {"scenes", "objects", "children"}) {
            if (node.contains(key)) {
                node[key] = without_bones(node[key]);
            }
        }
    } else if (node.is_array()) {
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& n : node) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: "rig_arm" is dropped with everything below it, "my_rig_arm" is kept.
            // Entries that are not objects have no name to test and are kept too.
            if (!n.is_object() || n.value("name", "").rfind("rig_", 0) != 0) {
                kept.push_back(without_bones(n));
            }
        }
        return kept;
    }
    return node;
}

bool has_display() {
    return testing::own_display();
}

// --- the format's extension ---------------------------------------------------------------------

struct GoodLine {
    const char* line;
    ScriptEvent::Kind kind;
};

TEST(RecordedScriptFormat, TheRecordingLinesParse) {
    // The edges matter here: the largest 64-bit seed, a frame of no length, a pointer of -1, a key
    // name with a space in it, and a store-text line whose key "empty" is followed by no text at
    // all.
    const GoodLine cases[] = {
        {"0 seed 18446744073709551615", ScriptEvent::Kind::Seed},
        {"0 scene 4", ScriptEvent::Kind::Scene},
        {"0 debug-keys 1", ScriptEvent::Kind::DebugKeys},
        {"0 event-times 1", ScriptEvent::Kind::EventTimes},
        {"0 frame 0.016", ScriptEvent::Kind::Frame},
        {"0 frame 0", ScriptEvent::Kind::Frame},
        {"0.1 screen 540 960", ScriptEvent::Kind::Screen},
        {"0.1 down 0.5 0.25 3", ScriptEvent::Kind::Down},
        {"0.1 move 0.5 0.25 -1", ScriptEvent::Kind::Move},
        {"0.1 button 2 down", ScriptEvent::Kind::Button},
        {"0.1 key ac back down", ScriptEvent::Kind::Key},
        {"0 store-int level -3", ScriptEvent::Kind::StoreInt},
        {"0 store-text name a%20b%23c", ScriptEvent::Kind::StoreText},
        {"0 store-text empty", ScriptEvent::Kind::StoreText},
    };
    for (const GoodLine& c : cases) {
        std::string error;
        const auto events = parse(std::string(c.line) + "\n", error);
        ASSERT_TRUE(events) << c.line << ": " << error;
        ASSERT_EQ(events->size(), 1u) << c.line;
        EXPECT_EQ((*events)[0].kind, c.kind) << c.line;
    }
    std::string error;
    // The kinds alone would not show a value read wrongly, so this pass checks the contents. The
    // seed needs all 64 bits: read through a double it would round up to 2^64 and no longer match.
    const auto events = parse(
        "0 down 0.5 0.25 3\n0 key ac back up\n0 store-text name a%20b%23c\n"
        "0 seed 18446744073709551615\n0 screen 720 1280\n",
        error);
    ASSERT_TRUE(events) << error;
    EXPECT_EQ((*events)[0].pointer, 3);
    EXPECT_EQ((*events)[1].name, "ac back");
    EXPECT_FALSE((*events)[1].down);
    EXPECT_EQ((*events)[2].text, "a b#c");
    EXPECT_EQ((*events)[3].seed, 18446744073709551615ull);
    EXPECT_EQ((*events)[4].x, 720.0f);
    EXPECT_EQ((*events)[4].y, 1280.0f);
}

TEST(RecordedScriptFormat, BrokenRecordingLinesSayWhichAndWhy) {
    // Several of these sit just past a limit: finger 64 where 63 is the last, -2 where -1 is
    // accepted, and 3000000000, which is above the 32-bit maximum of 2147483647. In "bad%2" the
    // escape has one digit instead of two, in "bad%zz" the digits are not hex.
    const std::pair<const char*, const char*> cases[] = {
        {"0 seed -1", "\"seed\" needs a whole number"},
        {"0 seed 12x", "\"seed\" needs a whole number"},
        {"0 scene -2", "\"scene\" needs a scene number"},
        {"0 debug-keys yes", "\"debug-keys\" needs 0 or 1"},
        {"0 event-times 0", "\"event-times\" needs 1"},
        {"0 frame -0.1", "\"frame\" needs the frame's length"},
        {"0 frame 2", "\"frame\" needs the frame's length"},
        {"0 screen 0 960", "\"screen\" needs WIDTH HEIGHT"},
        {"0 screen 540", "\"screen\" needs WIDTH HEIGHT"},
        {"0 down 0.5 0.5 64", "may name a finger from 0 to 63"},
        {"0 down 0.5 0.5 -2", "may name a finger from 0 to 63"},
        {"0 button 0 down", "\"button\" needs 1 (secondary) or 2 (middle)"},
        {"0 button 1 held", "\"button\" needs 1 (secondary) or 2 (middle)"},
        {"0 key escape", "\"key\" needs NAME down|up"},
        {"0 store-int level 3000000000", "\"store-int\" needs KEY and a 32-bit whole number"},
        {"0 store-text name bad%2", "\"store-text\" needs KEY and the text with %XX escapes"},
        {"0 store-text name bad%zz", "\"store-text\" needs KEY and the text with %XX escapes"},
    };
    for (const auto& [line, why] : cases) {
        std::string error;
        EXPECT_FALSE(parse(std::string("0.5 tap 0.5 0.5\n") + line + "\n", error)) << line;
        EXPECT_NE(error.find("rec:2: "), std::string::npos) << line << " -> " << error;
        EXPECT_NE(error.find(why), std::string::npos) << line << " -> " << error;
    }
}

TEST(RecordedScriptFormat, StoredTextSurvivesTheTripThroughOneWord) {
    // The samples hold what could break a line apart: spaces, a tab, a newline, "#" and "%"
    // itself, besides control bytes, the two UTF-8 bytes of an accented letter, and no text at
    // all. The escaped form must be free of separators, and the way back must restore the exact
    // bytes.
    for (const std::string& text :
         {std::string(""), std::string("plain"), std::string("two words"), std::string("100% #1\ttab\nline"),
          std::string("caf\xc3\xa9"), std::string("\x01\x7f%"), std::string(" lead and trail ")}) {
        const std::string word = escape_script_text(text);
        EXPECT_EQ(word.find_first_of(" \t\n#"), std::string::npos) << word;
        std::string back;
        ASSERT_TRUE(unescape_script_text(word, back)) << word;
        EXPECT_EQ(back, text);
    }
}

// The runner multiplies a fraction, read as a float, by the screen: it must land on the pixel.
TEST(RecordedScriptFormat, PointerFractionsTurnBackIntoTheSamePixel) {
    for (const float screen : {540.0f, 960.0f, 1080.0f, 1366.0f, 2400.0f, 777.0f}) {
        // The step is a fraction of the screen, so most positions fall between whole pixels: at
        // 540 it is about 0.54. Whole pixels alone would be an easier test.
        for (float pixel = 0.0f; pixel <= screen; pixel += screen / 997.0f) {
            // Written as text and read back, as the replay does.
            char text[40];
            // Seventeen significant digits are enough for a double to come back from text
            // unchanged, so a mismatch below cannot come from the printing.
            std::snprintf(text, sizeof text, "%.17g", InputRecorder::fraction(pixel, screen));
            const double f = std::strtod(text, nullptr);
            // The comparison is exact on purpose. The product is taken in double and rounded to
            // float only once, at the end; a fraction off by a little more than that rounding
            // hides would land beside the recorded position.
            EXPECT_EQ(static_cast<float>(f * static_cast<double>(screen)), pixel)
                << pixel << " of " << screen;
        }
        EXPECT_EQ(InputRecorder::fraction(screen, screen), 1.0);
        EXPECT_EQ(InputRecorder::fraction(-3.0f, screen), 0.0) << "off the screen is held at its edge";
    }
}

// A recording's input goes to the frame whose line it follows, even frames of no length at all.
TEST(RecordedScriptFormat, InputBelongsToItsFrameWhateverTheFrameTimes) {
    std::string error;
    auto events = parse(
        "0 seed 9\n0 scene 1\n0 frame 0.02\n0.02 key a down\n0.02 frame 0\n0.02 key a up\n"
        "0.02 frame 0.5\n0.52 key b down\n",
        error);
    ASSERT_TRUE(events) << error;
    // The events are moved into the player, so the list must not be used after this line. Seed,
    // scene and frame lengths are asked of the player instead.
    ScriptPlayer player(std::move(*events), "rec");
    EXPECT_EQ(player.seed(), 9u);
    EXPECT_EQ(player.scene(), 1);
    EXPECT_EQ(player.frames(), (std::vector<double>{0.02, 0.0, 0.5}));
    Engine engine(testing::EngineTest::options());
    std::vector<std::vector<std::string>> seen;
    for (const double dt : player.frames()) {
        // Feed comes before the frame and gets the time at which that frame ends: 0.02, 0.02
        // again, then 0.52. Both events of key a carry the time 0.02, so time alone would put them
        // in one frame; the frame line between them keeps them apart.
        ASSERT_TRUE(player.feed(engine, engine.unscaled_time() + dt, error)) << error;
        std::vector<std::string> keys;
        // The queue is read after feed and before engine.frame, while it holds just what this
        // frame is about to be given.
        for (const InputEvent& e : engine.input().queued()) {
            keys.push_back(e.key + (e.down ? "+" : "-"));
        }
        seen.push_back(keys);
        engine.frame(dt);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"a+"}, {"a-"}, {"b+"}}));
}

struct TimingCase {
    const char* name;
    const char* script;
    std::optional<double> time;  // of the key press the game is handed
};

class ScriptEventTimes : public ::testing::TestWithParam<TimingCase> {};

// A written script's line time is when its event happened; so is a recording's once it says
// `event-times 1`, while an older recording, which stamped every event with its frame's end,
// reads each event as happening at the start of its frame, as it was played then.
TEST_P(ScriptEventTimes, TheGameIsHandedEachEventsTime) {
    std::string error;
    auto player = ScriptPlayer::parse(GetParam().script, "rec", error);
    ASSERT_TRUE(player) << error;
    Engine engine(testing::EngineTest::options());
    ASSERT_TRUE(player->feed(engine, 0.1, error)) << error;
    EXPECT_TRUE(engine.input().queued().empty()) << "the key belongs to the second frame";
    engine.frame(0.1);
    ASSERT_TRUE(player->feed(engine, 0.2, error)) << error;
    ASSERT_EQ(engine.input().queued().size(), 1u);
    // Both sides are compared as optionals, so the old recording passes only if its event carries
    // no time at all; a time of 0 would not do.
    EXPECT_EQ(engine.input().queued()[0].time, GetParam().time);
}

// All three keys belong to the frame from 0.1 to 0.2. The written script gets there by its time
// 0.13. In the old recording the key follows the second frame line and its 0.2 is merely that
// frame's end, so no time is passed on. With event-times 1 the 0.13 is kept.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptEventTimes,
    ::testing::Values(
        TimingCase{"Written", "0.13 key a down\n", 0.13},
        TimingCase{"OldRecording", "0 frame 0.1\n0.1 frame 0.1\n0.2 key a down\n", std::nullopt},
        TimingCase{"TimedRecording", "0 event-times 1\n0 frame 0.1\n0.1 frame 0.1\n0.13 key a down\n", 0.13}),
    [](const auto& p) { return std::string(p.param.name); });

// --- recording a window session ------------------------------------------------------------------

TEST(RecordReplay, RecordIsRefusedHeadlessAndAnUnwritablePathFails) {
    TempDir dir;
    // This part opens no window, so it runs before the display check. Status 2 marks options that
    // do not go together; the unwritable path further down ends with status 1.
    const GameRun headless = run_game({"--headless", "--data", dir.str(), "--record", dir.str() + "/r.txt"});
    EXPECT_EQ(headless.status, 2);
    EXPECT_NE(headless.err.find("--record keeps a window session's input: leave out --headless"),
              std::string::npos)
        << headless.err;
    if (!has_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    const GameRun nowhere = run_game({"--scene", "1", "--seconds", "0.2", "--data", dir.str(), "--record",
                                      dir.str() + "/no/such/folder/r.txt"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("cannot write the recording to"), std::string::npos) << nowhere.err;
}

// A scripted window run, recorded, replays headless to the very same trace and end state: the
// window's frames of varying length, the pause menu opened by Escape, the back key, a lost
// focus, taps, the stick, and the store the session started from.
TEST(RecordReplay, AWindowRunReplaysHeadlessToTheSameTraceAndState) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    TempDir dir;
    const std::string script = R"(0.5 press Okay
0.82 stick 0 1
2.0 key escape down
2.1 key escape up
2.6 press pause_colours
3.0 press pause_resume
3.4 stick 0 0
4.0 key ac back down
4.1 key ac back up
4.5 press pause_resume
5.0 pause
5.3 resume
5.6 press pause_resume
6.0 stick 0 1
6.5 tap 0.9 0.9
)";
    const std::string recording = (dir.path() / "rec.txt").string();
    // The two settings go into the store before play begins, so the recording must carry them. The
    // text "a b#c" has both a space and a "#", which forces the escapes looked for below.
    const GameRun window =
        run_game({"--scene", "1", "--seed", "6", "--seconds", "9", "--data", dir.str() + "/w", "--set",
                  "pp.settings.volume=70", "--set-string", "probe=a b#c", "--input",
                  dir.write("script.txt", script), "--record", recording, "--trace", "--dump"});
    ASSERT_EQ(window.status, 0) << window.err;
    const std::string text = slurp(recording);
    // The recording opens with one line of its own, and seed, scene and debug-keys must follow
    // directly after it: the match has to begin one character past the first newline.
    EXPECT_EQ(text.find("0 seed 6\n0 scene 1\n0 debug-keys 0\n"), text.find('\n') + 1) << text.substr(0, 200);
    EXPECT_NE(text.find("0 store-int pp.settings.volume 70\n"), std::string::npos);
    EXPECT_NE(text.find("0 store-text probe a%20b%23c\n"), std::string::npos);
    EXPECT_NE(text.find(" key ac back down\n"), std::string::npos);
    EXPECT_NE(text.find(" pause\n"), std::string::npos);
    EXPECT_NE(text.find(" screen "), std::string::npos);

    // No scene, seed, length or settings are given here, so all of them have to come from the
    // recording. The separate data folder keeps the window run's store out of reach.
    const GameRun replay =
        run_game({"--headless", "--data", dir.str() + "/h", "--input", recording, "--trace", "--dump"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto trace = [](const GameRun& r) {
        std::vector<std::string> out;
        for (const std::string& line : r.lines()) {
            if (!line.empty() && line[0] == '[') {
                out.push_back(line);
            }
        }
        return out;
    };
    // Two empty traces would be equal as well, so the window run must first prove that it logged
    // something. The object check on the dump below serves the same end.
    ASSERT_GT(trace(window).size(), 8u);
    EXPECT_EQ(trace(replay), trace(window));
    const nlohmann::json end = without_bones(testing::dump_of(window.out));
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(without_bones(testing::dump_of(replay.out)), end);
    // The replay played from the recorded store and left its own data folder's store alone.
    const GameRun own =
        run_game({"--headless", "--data", dir.str() + "/h", "--seconds", "0", "--dump-settings"});
    EXPECT_FALSE(own.has_line("probe=a b#c")) << own.out;
}

// --- a session's log, and its recording on an error line or a crash ------------------------------

TEST(RecordReplay, AnErrorLineWritesTheRecordingBesideTheLogAndSaysWhere) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    TempDir dir;
    // A damaged store is set aside with an error line.
    dir.write("settings.sqlite3", "this is not a database, not even close to one");
    const GameRun r = run_game({"--scene", "1", "--seconds", "0.5", "--data", dir.str()});
    // A damaged store costs an error line, not the run: the game still plays to its end and exits
    // with 0.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto log = dir.path() / "session.log";
    const auto input = dir.path() / "session-input.txt";
    EXPECT_NE(r.err.find("an error line was logged; the log is in " + log.string() +
                         " and the session's input so far in " + input.string()),
              std::string::npos)
        << r.err;
    EXPECT_NE(slurp(log).find("] ERROR "), std::string::npos) << slurp(log);
    std::ifstream in(input);
    std::string error;
    // Existing is not enough. The file has to parse as an input script, and it must hold frame
    // lines, without which a replay could not repeat the session's timing.
    const auto events = parse_input_script(in, "session-input.txt", error);
    ASSERT_TRUE(events) << error;
    EXPECT_NE(slurp(input).find(" frame "), std::string::npos);

    // A clean session keeps its log and writes no recording.
    TempDir clean;
    const GameRun fine = run_game({"--scene", "1", "--seconds", "0.5", "--data", clean.str()});
    ASSERT_EQ(fine.status, 0) << fine.err;
    EXPECT_TRUE(std::filesystem::exists(clean.path() / "session.log"));
    EXPECT_FALSE(std::filesystem::exists(clean.path() / "session-input.txt"));
    EXPECT_EQ(fine.err.find("session's input"), std::string::npos) << fine.err;
}

TEST(RecordReplay, ACrashWritesTheRecordingSoFarAndItReplays) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    TempDir dir;
    const std::string err_path = (dir.path() / "err.txt").string();
    const std::string script = dir.write("script.txt", "0.3 press Okay\n0.5 stick 0 1\n");
    // The game is started by hand because the test needs its process id to send the signal. The
    // paths are built before the fork, so parent and child use the same ones.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error goes to a file, which the parent can read once the process is gone.
        dup2(fd, 2);
        std::string bin = PP_GAME_BINARY;
        std::vector<std::string> args{bin,      "--scene", "1",       "--seed", "2",
                                      "--data", dir.str(), "--input", script};
        // execv wants changeable strings and a null pointer at the end. These pointers look into
        // args, so args must not change between here and the call.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only if execv failed. _exit leaves at once, without running the exit handlers or
        // flushing the buffers the child copied from the test program. The parent then sees a
        // normal exit and fails its signal check.
        _exit(127);
    }
    // Until the session has played a while (its log shows the start button's click).
    const auto log = dir.path() / "session.log";
    // Waits at most 100 times 100 ms, about ten seconds. If the sound never shows up the test goes
    // on regardless, and the last check on the log fails.
    for (int k = 0; k < 100 && slurp(log).find("sound enem") == std::string::npos; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGSEGV);
    int status = 0;
    // Waiting for the end comes before reading the files, so what is read is all the process
    // wrote. The status must show death by the same signal: a process that saved its recording and
    // then exited normally would fail here.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the crash still ends the process";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto input = dir.path() / "session-input.txt";
    EXPECT_NE(slurp(err_path).find("crashed; the log is in " + log.string() +
                                   " and the session's input so far in " + input.string()),
              std::string::npos)
        << slurp(err_path);
    const std::string recording = slurp(input);
    ASSERT_NE(recording.find("0 seed 2\n"), std::string::npos) << recording.substr(0, 200);

    // The replay goes through the same start as the log says the session did.
    TempDir again;
    const GameRun replay =
        run_game({"--headless", "--data", again.str(), "--input", input.string(), "--trace"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    // The recorded press came at 0.3 s, so the start sound has to come after it. The seed is not
    // passed, and the run must end by itself, as no length is given.
    EXPECT_GT(replay.trace_time("# sound enem 1.00"), 0.3);
    EXPECT_NE(slurp(log).find("] # sound enem 1.00"), std::string::npos);
}

}  // namespace
}  // namespace pp
