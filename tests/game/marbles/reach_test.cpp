/*
 * Follows the way from scene 5 to the marbles level with the game's own scene list, checking the
 * scene loaded and the level number saved.
 */
#include "engine/storage/settings_store.h"
#include "game/marbles/barpwr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/scene_list.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

// The game's own scene list: the previous level's next-level button leads here.
class MarblesReach : public testing::EngineTest {
  protected:
    MarblesReach() {
        // These statics outlive a single test, so they are cleared before any scene is loaded.
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        register_scenes(engine.scene_list());
        engine.settings().set_int("firsttime", 1);
    }
};

TEST_F(MarblesReach, TheDalgonaLevelsNextButtonLoadsTheMarblesLevel) {
    engine.settings().set_int("level", 4);
    engine.load_scene_now(5);
    frames(1);
    UiManager* ui = engine.find_object_of_type<UiManager>();
    ASSERT_NE(ui, nullptr);
    ui->nextlvl();
    frames(2);
    EXPECT_EQ(engine.active_scene_index(), 6);
    EXPECT_EQ(engine.active_scene().name(), "marbles");
    EXPECT_NE(engine.find_object_of_type<barpwr>(), nullptr);
    EXPECT_EQ(engine.settings().get_int("level"), 5);
    // Looks the manager up again because ui belonged to scene 5. The label is one above the saved
    // number: 5 reads Level 6.
    EXPECT_EQ(engine.find_object_of_type<UiManager>()->LevelText->text, "Level 6");
}

}  // namespace
}  // namespace pp
