#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/finalduel/endplayerctr.h"
#include "game/finalduel/enemfight.h"
#include "game/finalduel/fighter.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/finalduel_scene.h"
#include "scenes/finalduel_scene_values.h"
#include "support/engine_fixture.h"

namespace pp::testing {

// The final duel's scene on its own (scene 7, stored level 6), with a fixed seed and 60 frames
// per second.
class FinalDuelTest : public EngineTest {
  protected:
    explicit FinalDuelTest(std::uint64_t seed = 7) : EngineTest(seed) {
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        for (int i = 0; i < 7; ++i) {
            engine.scene_list().add("scene" + std::to_string(i), [](Engine&) {});
        }
        engine.scene_list().add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", 6);
        engine.load_scene_now(7);
        frames(1);
    }
    // Pointer events at pixel positions of the 540 × 960 screen.
    void pointer(InputEvent::Kind kind, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.pointer = -1;
        e.position = Vec2{x, y};
        engine.input().push(e);
    }
    void down(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerDown, x, y); }
    void move(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerMove, x, y); }
    void up(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerUp, x, y); }
    void press(const std::string& name) {
        std::string why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        frames(1);
    }
    // The first tap: down and up again, which starts the run.
    void start_run() {
        down(270.0f);
        frames(1);
        up(270.0f);
        frames(1);
        ASSERT_TRUE(player().gamerun);
    }
    // Puts the runner just before the gate and lets it run in; returns once the fight is on.
    void reach_fight() {
        start_run();
        Vec3 p = player().transform().position();
        p.z = finalduel::k_arena_z - 2.0f;
        player().transform().set_position(p);
        ASSERT_TRUE(run_until([&] { return player().stopfolow; }, 5.0));
    }

    endplayerctr& player() { return *engine.find_object_of_type<endplayerctr>(); }
    enemfight& boss() { return *engine.find_object_of_type<enemfight>(); }
    Image& player_health() { return *health_image(&player().game_object(), {2, 0, 0}); }
    Image& boss_health() { return *health_image(player().boss.get(), {1, 0, 0}); }
    UiManager& ui() { return *UiManager::instance; }
    GameObject* object(const std::string& name) { return engine.find_by_name(name); }
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(engine.audio()); }
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& r : audio().history()) {
            n += r.started && r.clip == clip ? 1 : 0;
        }
        return n;
    }
    static bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }
    std::vector<GameObject*> food() { return engine.find_with_tag("food"); }
};

}  // namespace pp::testing
