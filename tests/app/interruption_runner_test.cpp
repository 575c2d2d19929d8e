#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/glass_preview.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_active;
using testing::dump_of;
using testing::dump_position;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// From the boot with the bridge stored, the way a returning player comes in: the interstitial at
// 8 s holds the boot, the bridge loads half a second after it is closed, and its preview of the
// safe glass plays from there, all of it in front of the player.
TEST(InterruptionRunner, TheBridgesPreviewPlaysAfterTheBootsAdCloses) {
    auto run = [](double seconds) {
        TempDir data;
        return run_game({"--headless", "--seed", "2", "--seconds", std::to_string(seconds), "--data",
                         data.str(), "--set", "level=3", "--set", "firsttime=1", "--input",
                         data.write("boot.txt", "11.0 press ad_close\n"), "--trace", "--dump"});
    };
    const GameRun under = run(10.9);
    ASSERT_EQ(under.status, 0) << under.err;
    EXPECT_LT(under.trace_time("# scene 4 glassbridge"), 0.0) << "nothing loads behind the ad";
    // Seven panels lit 0.7 s each, then all of them for a second.
    const GameRun lit = run(11.52 + 5.4);
    ASSERT_EQ(lit.status, 0) << lit.err;
    EXPECT_GT(lit.trace_time("# scene 4 glassbridge"), 11.0);
    const std::vector<int> sides = testing::bridge_lit_sides(dump_of(lit.out));
    EXPECT_EQ(std::count(sides.begin(), sides.end(), -1), 0) << "every step's safe panel is lit";
}

// Dalgona: finger down, pause, finger up while the menu is up, Resume. The needle stops as if the
// finger had lifted in play: nothing carves the candy with no finger on the screen.
TEST(InterruptionRunner, AFingerLiftedDuringAPauseIsLiftedWhenPlayResumes) {
    TempDir data;
    const std::string script =
        "0.5 tap 0.31 0.54\n2.5 press btn_start_game\n3.0 down 0.5 0.3\n"
        "3.5 key escape down\n3.55 key escape up\n4.0 up 0.5 0.3\n4.5 press pause_resume\n";
    const GameRun r = testing::play_scene(data, 5, 1, 50.0, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.trace_time("you won"), 0.0);
    // Left alone, the candy's countdown runs out.
    EXPECT_GT(r.trace_time("lose timeout"), 40.0);
}

// The tap that presses the pause button (and the one on Resume) is no push of the tug-of-war
// arrow: just after the pause the arrow stands where it stands after a pause from the keyboard
// (a push would still show: it sinks back a little at a time).
TEST(InterruptionRunner, ThePauseButtonsTapIsNoTapOnTheGameUnderIt) {
    auto arrow_at = [](const std::string& pausing) {
        TempDir data;
        const GameRun r = testing::play_scene(data, 3, 2, 2.6, "0.5 press btn_start\n" + pausing, {"--dump"});
        EXPECT_EQ(r.status, 0) << r.err;
        return dump_position(dump_of(r.out), "arrow");
    };
    const auto by_button = arrow_at("2.0 press btn_pause\n2.5 press pause_resume\n");
    const auto by_key =
        arrow_at("2.0 key escape down\n2.02 key escape up\n2.5 key escape down\n2.52 key escape up\n");
    ASSERT_TRUE(by_button && by_key);
    EXPECT_EQ(*by_button, *by_key);
}

// The final duel starts at the first tap; a tap on the pause button is not that tap.
TEST(InterruptionRunner, PausingOnTheFinalDuelsStartPanelDoesNotStartTheRun) {
    TempDir data;
    const GameRun r =
        testing::play_scene(data, 7, 1, 3.0, "1.0 press btn_pause\n1.5 press pause_resume\n", {"--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = dump_of(r.out);
    EXPECT_EQ(dump_active(dump, "startpanel"), true);
    EXPECT_EQ(dump_active(dump, "pausepanel"), false);
}

// Leave throws the level away only when asked twice: a player hammering where a game button was
// when the menu came up is not taken out of the level.
TEST(InterruptionRunner, LeaveAsksBeforeItThrowsTheLevelAway) {
    TempDir data;
    const GameRun asked =
        testing::play_scene(data, 7, 1, 2.0, "1.0 press btn_pause\n1.5 press pause_leave\n", {"--dump"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(dump_active(dump_of(asked.out), "pause_leave_confirm"), true);
    EXPECT_LT(asked.trace_time("# scene 0 boot"), 0.0);

    const GameRun left = testing::play_scene(
        data, 7, 1, 2.5, "1.0 press btn_pause\n1.5 press pause_leave\n2.0 press pause_leave_yes\n");
    ASSERT_EQ(left.status, 0) << left.err;
    EXPECT_GE(left.trace_time("# scene 0 boot"), 2.0);
}

}  // namespace
}  // namespace pp
