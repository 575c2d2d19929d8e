/*
 * Drives a level's HUD without its game and checks what the win and lose panels show and what
 * leaving them stores. A test calls build to load the HUD as a scene, raises winpanel or losepanel
 * by hand and runs a frame so that the panel can fill in its texts. Pressing nextlvl or btn_retry
 * then changes "level" and the run clock "pp.run.ms" in the settings, where the outcome is read
 * back.
 */
#include <string>

#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/shell/WinEffect.h"
#include "scenes/level_hud.h"
#include "support/level_game.h"

namespace pp {
namespace {

using testing::LevelGame;

// A level's shell alone (the HUD of `level_index`, stored as the player's level), for what its
// result panels show.
class ResultPanels : public ::testing::Test, public LevelGame {
  protected:
    ResultPanels() : LevelGame(3) {}

    // The HUD goes in as scene level_index + 1, so level 2 is scene 3. "live" holds the tries
    // already lost and is written before the load, so the HUD starts with it.
    void build(int level_index, int live = 0) {
        engine.settings().set_int("live", live);
        testing::load_alone(
            engine, level_index + 1, "level",
            [level_index](Engine& e) {
                LevelHudOptions o;
                o.level_index = level_index;
                o.title = "A level";
                o.start = LevelStart::CountdownOnly;
                build_level_hud(e, o);
            },
            level_index);
        frames(1);
    }
    // Neither the object nor its Text is checked, so the name must exist in the loaded HUD.
    Text& text(const std::string& name) { return *engine.find_by_name(name)->get_component<Text>(); }
    WinEffect& effect() { return *ui().wineffet->get_component<WinEffect>(); }
};

TEST_F(ResultPanels, AWinFillsThreeStarsOneByOneWithARisingPingAndConfettiThatFalls) {
    build(2);
    press("btnstartlvl5");
    ui().winpanel->set_active(true);
    frames(1);
    // The effect comes with the panel, also where the level shows only the panel.
    ASSERT_TRUE(shown(ui().wineffet));
    EXPECT_EQ(effect().stars_lit(), 0);
    GameObject* flake = engine.find_by_name("confetti0");
    ASSERT_NE(flake, nullptr);
    // Read after the panel's first frame, as the starting height for the fall measured 2.3 s
    // later.
    const float y0 = flake->transform().local_position().y;
    simulate(0.3);
    EXPECT_EQ(effect().stars_lit(), 1);
    EXPECT_TRUE(shown(effect().stars[0]));
    EXPECT_FALSE(shown(effect().stars[1]));
    // At 1.3 s in all the other two stars are lit as well, so three pings must have started by
    // now.
    simulate(1.0);
    EXPECT_EQ(effect().stars_lit(), 3);
    const auto pings = starts("star");
    ASSERT_EQ(pings.size(), 3u);
    EXPECT_LT(pings[0].pitch, pings[1].pitch);
    EXPECT_LT(pings[1].pitch, pings[2].pitch);
    simulate(1.0);
    EXPECT_LT(flake->transform().local_position().y, y0 - 200.0f) << "the confetti falls";
    // The controls are gone, and the flakes let the tap through to the button.
    EXPECT_FALSE(shown(ui().gameplaypanel));
    press("nextlvl");
    EXPECT_EQ(engine.settings().get_int("level"), 3);
}

TEST_F(ResultPanels, ALossSaysWhyInAFewWords) {
    build(3);
    press("btnstartlvl5");
    ui().why_lost = [] { return std::string{"That was the wrong glass"}; };
    ui().losepanel->set_active(true);
    frames(1);
    EXPECT_EQ(text("lose_why").text, "That was the wrong glass");
    EXPECT_FALSE(shown(ui().gameplaypanel));
}

TEST_F(ResultPanels, ALossWithoutAReasonAfterTheCountdownRanOutIsOutOfTime) {
    build(5);
    press("btnstartlvl5");
    // Just below zero stands for a countdown that ran out. This test gives no why_lost of its own.
    ui().t = -0.1f;
    ui().losepanel->set_active(true);
    frames(1);
    EXPECT_EQ(text("lose_why").text, "Out of time");
}

TEST_F(ResultPanels, TheLastLevelsWinCompletesTheRunWithItsFiguresAndStartsTheNextRun) {
    // 125 s carried over plus the 10 s simulated below make 135 s, shown as 2:15; the few extra
    // frames stay below the next whole second.
    engine.settings().set_int("pp.run.ms", 125000);
    build(6, 1);
    press("btnstartlvl5");
    simulate(10.0);
    ui().winpanel->set_active(true);
    frames(1);
    EXPECT_EQ(text("win_title").text, "Run complete!");
    EXPECT_EQ(text("nextlvl_label").text, "Play again");
    EXPECT_EQ(text("run_figures").text, "Tries lost: 1 of 3\nRun time: 2:15");
    press("nextlvl");
    EXPECT_EQ(engine.settings().get_int("level"), 0);
    EXPECT_EQ(engine.settings().get_int("pp.run.ms"), 0) << "the next run starts its own clock";
}

TEST_F(ResultPanels, LeavingALevelAddsItsTimeToTheRun) {
    engine.settings().set_int("pp.run.ms", 1000);
    build(2, 0);
    simulate(4.0);
    ui().winpanel->set_active(true);
    frames(1);
    press("nextlvl");
    const int total = engine.settings().get_int("pp.run.ms");
    // 1000 ms stored plus 4000 ms played is the floor; the 300 ms above it leave room for single
    // frames around the simulated time.
    EXPECT_GE(total, 5000);
    EXPECT_LT(total, 5300);
}

TEST_F(ResultPanels, LosingTheRunStartsItsClockAgain) {
    engine.settings().set_int("pp.run.ms", 90000);
    build(3, 2);
    simulate(2.0);
    ui().losepanel->set_active(true);
    frames(1);
    press("btn_retry");  // the third try lost: back to the first level
    EXPECT_EQ(engine.settings().get_int("level"), 0);
    EXPECT_EQ(engine.settings().get_int("pp.run.ms"), 0);
}

class PracticeLine : public ResultPanels, public ::testing::WithParamInterface<int> {};

// Level 0 carries the practice line and hides txtpr, the second countdown label; levels 1 and 4
// must have no such line. timershow stays up in these cases.
TEST_P(PracticeLine, OnlyTheFirstLevelSaysItsLossesAreFreeAndEachShowsOneCountdown) {
    build(GetParam());
    press("btnstartlvl5");
    GameObject* practice = engine.find_by_name("practice");
    if (GetParam() == 0) {
        ASSERT_NE(practice, nullptr);
        EXPECT_TRUE(practice->active_in_hierarchy());
        EXPECT_EQ(practice->get_component<Text>()->text, "Practice: losses here are free");
        ASSERT_TRUE(ui().txtpr);
        EXPECT_FALSE(ui().txtpr->game_object().active_in_hierarchy()) << "one countdown is enough";
    } else {
        EXPECT_EQ(practice, nullptr);
    }
    EXPECT_TRUE(shown(ui().timershow->game_object()));
}

INSTANTIATE_TEST_SUITE_P(Levels, PracticeLine, ::testing::Values(0, 1, 4));

}  // namespace
}  // namespace pp
