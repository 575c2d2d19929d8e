/*
 * Checks the scene changes into the glass bridge: arriving from the level before it, and reloading
 * it after a fall.
 */
#include "glassbridge_fixture.h"

namespace pp {
namespace {

using testing::GlassBridgeTest;

using Flow = GlassBridgeTest;

TEST_F(Flow, ThePreviousLevelsNextLevelButtonLeadsToTheBridge) {
    gamemanager::setLevel(2);
    engine.load_scene_now(3);
    frames(1);
    ASSERT_TRUE(UiManager::instance);
    UiManager::instance->nextlvl();
    frames(2);
    EXPECT_EQ(engine.active_scene_index(), 4);
    // Stored levels count from zero: level 3 is scene 4 and is shown as "Level 4".
    EXPECT_EQ(gamemanager::getLevel(), 3);
    ASSERT_NE(engine.find_object_of_type<Level_4_Controller>(), nullptr);
    EXPECT_EQ(UiManager::instance->LevelText->text, "Level 4");
}

TEST_F(Flow, ARetryAfterAFallBuildsAFreshBridge) {
    start_level();
    tap_glass(wrong_of(0));
    ASSERT_TRUE(run_until([&] { return shown(ctr().lose_panel); }, 6.0));
    press("btn_retry");
    frames(2);
    EXPECT_EQ(engine.active_scene_index(), 4);
    EXPECT_EQ(gamemanager::getlive(), 1);
    // The reload replaces the controller, so it has to be looked up again through ctr() and not
    // kept from before.
    EXPECT_TRUE(ctr().game_run);
    EXPECT_FALSE(ctr().start_game);
    EXPECT_EQ(count_shattered(), 0);
    EXPECT_EQ(player().transform().position().y, 0.0f);
}

}  // namespace
}  // namespace pp
