#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_active;
using testing::dump_of;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

GameRun play(const TempDir& data, int scene, double seconds, const std::string& script,
             const std::string& extra = "--trace") {
    return run_game({"--headless", "--scene", std::to_string(scene), "--seed", "4", "--seconds",
                     std::to_string(seconds), "--data", data.str(), "--input",
                     data.write("script.txt", script), extra});
}

// The trace lines, those from `from` seconds on moved back by `shift`.
std::vector<std::string> shifted_trace(const GameRun& r, double from, double shift) {
    std::vector<std::string> out;
    for (const std::string& line : r.lines()) {
        if (line.empty() || line[0] != '[') {
            continue;
        }
        double t = std::atof(line.c_str() + 1);
        if (t >= from - 1e-6) {
            t -= shift;
        }
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%.3f]", t);
        out.push_back(stamp + line.substr(line.find(']') + 1));
    }
    return out;
}

struct Opening {
    const char* name;
    const char* open;   // script lines at 1.0 s
    const char* close;  // script lines at 1.5 s
};

constexpr Opening k_openings[] = {
    {"Button", "1.0 press btn_pause\n", "1.5 press pause_resume\n"},
    {"Escape", "1.0 key escape down\n1.05 key escape up\n", "1.5 key escape down\n1.55 key escape up\n"},
    {"Back", "1.0 key ac back down\n1.05 key ac back up\n", "1.5 press pause_resume\n"},
    // Coming back to the window leaves the menu up until the player resumes.
    {"FocusLost", "1.0 pause\n1.2 resume\n", "1.5 press pause_resume\n"},
};

struct LevelCase {
    int scene;
    const char* name;
};

constexpr LevelCase k_levels[] = {{1, "RedLight"},  {2, "KickFight"}, {3, "TugOfWar"},  {4, "GlassBridge"},
                                  {5, "Dalgona"},   {6, "Marbles"},   {7, "FinalDuel"}, {8, "GuardDay1"},
                                  {9, "GuardDay2"}, {10, "GuardDay3"}};

class EveryLevelPauses : public ::testing::TestWithParam<std::tuple<LevelCase, Opening>> {};

// On every level's HUD and every guard day the menu opens each way a player has, nothing lies
// over the pause button (the banner included), and the menu closes again.
TEST_P(EveryLevelPauses, TheMenuOpensFreezesAndCloses) {
    const auto& [level, how] = GetParam();
    TempDir data;
    const GameRun open = play(data, level.scene, 1.4, how.open, "--dump");
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(dump_active(dump_of(open.out), "pausepanel"), true);
    EXPECT_EQ(open.err.find("press btn_pause:"), std::string::npos) << open.err;

    const GameRun closed = play(data, level.scene, 2.0, std::string(how.open) + how.close, "--dump");
    ASSERT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(dump_active(dump_of(closed.out), "pausepanel"), false);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelPauses,
                         ::testing::Combine(::testing::ValuesIn(k_levels), ::testing::ValuesIn(k_openings)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });

// A run with a pause in the middle ends like the run without, every line after the pause later
// by its length: the countdown, the doll, the contestants, the routines and the sounds all held.
struct ShiftCase {
    const char* name;
    int scene;
    double seconds;
    const char* before;  // the script up to the pause
    double pause_at;
    double pause_for;
    const char* pausing;  // the pause itself, at pause_at
    const char* after;    // the rest of the script, in the times of the run without a pause
    // A tap acts in the frame it lands in, a focus loss freezes that very frame: its pause lasts
    // one frame longer than the lines say.
    int extra_frames = 0;
    double shift() const { return pause_for + extra_frames / 60.0; }
};

const ShiftCase k_shifts[] = {
    {"RedLightCarefulPlayer", 1, 45.0, "0.5 press Okay\n0.82 stick 0 1\n5.25 stick 0 0\n", 10.0, 3.0,
     "0 press btn_pause\n1 press pause_sound\n2 press pause_sound\n3 press pause_resume\n",
     "12.58 stick 0 1\n15.95 stick 0 0\n22.15 stick 0 1\n24.95 stick 0 0\n30.78 stick 0 1\n33.17 stick 0 0\n"
     "38.8 stick 0 1\n40.85 stick 0 0\n"},
    {"KickFightByEscape", 2, 30.0, "0.5 press btnstart2\n", 7.25, 2.0,
     "0 key escape down\n0.1 key escape up\n"
     "2 key escape down\n2.1 key escape up\n",
     ""},
    {"TugOfWarFocusLost", 3, 30.0, "0.52 press btn_start\n", 6.0, 4.0,
     "0 pause\n3 resume\n4 press pause_resume\n", "8 tap 0.5 0.5\n9 tap 0.5 0.5\n12 tap 0.5 0.5\n", 1},
    {"GuardDayBackButton", 8, 30.0, "0.5 press TapToStart\n", 9.5, 1.5,
     "0 key ac back down\n0.1 key ac back up\n1.5 press pause_resume\n",
     "11 down 0.5 0.5\n12 up 0.5 0.5\n14 down 0.5 0.6\n15 up 0.5 0.6\n"},
};

// Moves each line of `script` by `by` seconds.
std::string moved(const std::string& script, double by) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t nl; (nl = script.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = script.substr(from, nl - from);
        const std::size_t space = line.find(' ');
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.4f", std::atof(line.c_str()) + by);
        out += stamp + line.substr(space) + "\n";
    }
    return out;
}

class PauseShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(PauseShift, APauseInTheMiddleOnlyShiftsTheRest) {
    const ShiftCase& c = GetParam();
    TempDir plain_dir;
    TempDir paused_dir;
    const std::string plain_script = std::string(c.before) + c.after;
    const std::string paused_script =
        std::string(c.before) + moved(c.pausing, c.pause_at) + moved(c.after, c.pause_for);
    const GameRun plain = play(plain_dir, c.scene, c.seconds, plain_script);
    const GameRun paused = play(paused_dir, c.scene, c.seconds + c.shift(), paused_script);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(paused.status, 0) << paused.err;
    const std::vector<std::string> expected = shifted_trace(plain, 1e9, 0.0);
    const std::vector<std::string> got = shifted_trace(paused, c.pause_at, c.shift());
    ASSERT_GE(expected.size(), 5u) << "the run should do something worth comparing";
    EXPECT_EQ(got, expected);
    // Nothing happened while the menu was up.
    for (const std::string& line : paused.lines()) {
        if (!line.empty() && line[0] == '[') {
            const double t = std::atof(line.c_str() + 1);
            EXPECT_FALSE(t > c.pause_at + 1e-6 && t < c.pause_at + c.shift() - 1e-6) << line;
        }
    }

    // The end states agree too, all but the clock.
    const GameRun plain_end = play(plain_dir, c.scene, c.seconds, plain_script, "--dump");
    const GameRun paused_end = play(paused_dir, c.scene, c.seconds + c.shift(), paused_script, "--dump");
    nlohmann::json a = dump_of(plain_end.out);
    nlohmann::json b = dump_of(paused_end.out);
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_NEAR(b["time"].get<double>() - a["time"].get<double>(), c.shift(), 1e-5);
    a.erase("time");
    b.erase("time");
    EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Levels, PauseShift, ::testing::ValuesIn(k_shifts),
                         [](const auto& p) { return std::string(p.param.name); });

// The settings go in the store under keys of their own and a muted game starts muted.
TEST(PauseSettingsRunner, AMutedGameStaysMutedInTheNextRun) {
    TempDir data;
    const GameRun first = play(
        data, 1, 3.0, "1 press btn_pause\n1.5 press pause_sound\n2 press pause_colours\n", "--dump-settings");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.has_line("pp.settings.sound=0")) << first.out;
    EXPECT_TRUE(first.has_line("pp.settings.safe_colours=1")) << first.out;
    // The game's own keys (progress, tries, the ads' counters) are none of ours.
    for (const std::string& line : first.lines()) {
        if (line.rfind("pp.", 0) == 0) {
            EXPECT_EQ(line.rfind("pp.settings.", 0), 0u) << line;
        }
    }
    const GameRun second = play(data, 1, 2.0, "1 press btn_pause\n", "--dump");
    ASSERT_EQ(second.status, 0) << second.err;
    const nlohmann::json dump = dump_of(second.out);
    EXPECT_EQ(testing::dump_text(dump, "pause_sound_text"), "Sound: off");
    EXPECT_EQ(testing::dump_text(dump, "pause_colours_text"), "Colour-blind safe: on");
}

}  // namespace
}  // namespace pp
