/*
 * Checks how the tug of war is entered from the level before it and left through the buttons of
 * its two result panels. The stored level, the active scene and the tries are read after each
 * move, with scene index = level + 1 throughout. The leaving tests first play the contest to a
 * decision and wait for the panel whose button they press.
 */
#include "engine/ui/text.h"
#include "tugofwar_fixture.h"

namespace pp {
namespace {

using testing::TugOfWarGame;
using testing::TugOfWarTest;

TEST(TugOfWarEntry, TheKickFightsNextLevelLeadsToTheTugOfWarWithItsStartPanel) {
    TugOfWarGame game(5, 2);
    game.frames(1);
    // Shows that the contest's controller is absent at first, so the one used below arrived with
    // nextlvl.
    ASSERT_EQ(game.engine.find_object_of_type<Level_3_Conroller>(), nullptr);
    UiManager::instance->nextlvl();
    game.frames(2);
    EXPECT_EQ(game.engine.active_scene_index(), 3);
    EXPECT_EQ(game.engine.settings().get_int("level"), 2);
    EXPECT_EQ(game.ui().LevelText->text, "Level 3");
    EXPECT_TRUE(game.shown(game.ui().startpanel));
    EXPECT_FALSE(game.ctl().game_run);
    game.press("btn_start");
    EXPECT_TRUE(game.ctl().game_run);
}

class Leaving : public TugOfWarTest {
  protected:
    // Decides at a rope limit and waits for the panel.
    void finish(bool won) {
        start_level();
        switch_dead_zone(false);
        place_rope(won ? ctl().max_dist_rope_player : ctl().max_dist_rope_enemy);
        // The arrow is stopped before can_pull is set, or it could overwrite the value in the
        // deciding frame.
        arrow().set_enabled(false);
        ctl().can_pull = won;
        frames(1);
        ASSERT_FALSE(ctl().game_run);
        ASSERT_TRUE(run_until([&] { return shown(won ? ctl().panel_win : ctl().panel_lose); }, 5.0));
    }
};

TEST_F(Leaving, TheWinPanelsNextLevelGoesOnToTheGlassBridge) {
    finish(true);
    press("nextlvl");
    EXPECT_EQ(engine.active_scene_index(), 4);
    EXPECT_EQ(engine.settings().get_int("level"), 3);
    EXPECT_EQ(engine.settings().get_int("live"), 0);
}

TEST_F(Leaving, TheLosePanelsRetryReloadsTheTugOfWarWithATryLost) {
    finish(false);
    press("btn_retry");
    EXPECT_EQ(engine.active_scene_index(), 3);
    EXPECT_EQ(engine.settings().get_int("level"), 2);
    EXPECT_EQ(engine.settings().get_int("live"), 1);
    // A fresh contest: the rope back in the middle, both teams whole, waiting for the start.
    EXPECT_EQ(rope_z(), 0.0f);
    EXPECT_EQ(ctl().players.size(), 9u);
    EXPECT_EQ(ctl().enemies.size(), 9u);
    EXPECT_FALSE(ctl().game_run);
}

}  // namespace
}  // namespace pp
