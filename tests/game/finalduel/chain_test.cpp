/*
 * Enters the final duel through the next-level button of the level before it and checks that the
 * stored level moves on, the lives stay as they were and the duel waits for its first tap.
 */
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/finalduel/endplayerctr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/finalduel_scene.h"
#include "scenes/scene_list.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// The level before this one, as the shell builds a level: its next-level button leads here.
class FromTheLevelBefore : public EngineTest {
  protected:
    FromTheLevelBefore() {
        // The managers are reached through static instances that outlive a test's engine, so old
        // ones are cleared before the scene loads.
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        // Six empty scenes fill indices 0 to 5, which puts the level before at 6 and the duel at
        // 7.
        for (int i = 0; i < 6; ++i) {
            engine.scene_list().add("scene" + std::to_string(i), [](Engine&) {});
        }
        engine.scene_list().add("before", [](Engine& e) { build_level_placeholder(e, 5, "Before"); });
        engine.scene_list().add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", 5);
        engine.settings().set_int("live", 1);
        engine.load_scene_now(6);
        frames(1);
    }
};

TEST_F(FromTheLevelBefore, TheNextLevelButtonOpensTheDuelWaitingForItsFirstTap) {
    UiManager::instance->nextlvl();
    frames(2);
    EXPECT_EQ(engine.active_scene_index(), 7);
    EXPECT_EQ(engine.settings().get_int("level"), 6);
    EXPECT_EQ(engine.settings().get_int("live"), 1);
    endplayerctr* player = engine.find_object_of_type<endplayerctr>();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->gamerun);
    ASSERT_TRUE(UiManager::instance);
    // The label shows the stored level plus one, so 6 reads as Level 7.
    EXPECT_EQ(UiManager::instance->LevelText->text, "Level 7");
    EXPECT_TRUE(UiManager::instance->startpanel->active_in_hierarchy());
}

}  // namespace
}  // namespace pp
