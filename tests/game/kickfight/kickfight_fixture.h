#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_device.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/kickfight/HealthBar.h"
#include "game/kickfight/lvl2playerAi.h"
#include "game/kickfight/lvl2playerctr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/kickfight_scene.h"
#include "support/engine_fixture.h"

namespace pp::testing {

// The kick-fight scene on its own (scene 2), with a fixed seed and 60 frames per second.
class KickFightTest : public EngineTest {
  protected:
    explicit KickFightTest(int fighters = 12, std::uint64_t seed = 7) : EngineTest(seed) {
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        KickFightOptions o;
        o.fighters = fighters;
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [](Engine&) {});
        engine.scene_list().add("kickfight", [o](Engine& e) { build_kickfight_scene(e, o); });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(2);
        frames(1);
    }
    void press(const std::string& name) {
        std::string why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        frames(1);
    }
    void stick(float h, float v) {
        InputEvent e;
        e.kind = InputEvent::Kind::Stick;
        e.stick = Vec2{h, v};
        engine.input().push(e);
    }
    void start_level() {
        press("btnstart2");
        ASSERT_TRUE(player().GmRun);
    }
    // Holds every fighter still, so a test can place them and play the player's rules alone.
    void freeze_fighters() {
        for (lvl2playerAi* ai : fighters()) {
            ai->set_enabled(false);
        }
    }
    void place(GameObject& g, const Vec3& at) {
        if (auto* agent = g.get_component<NavMeshAgent>()) {
            ASSERT_TRUE(agent->warp(at));
        } else {
            g.transform().set_position(at);
        }
    }

    lvl2playerctr& player() { return *engine.find_object_of_type<lvl2playerctr>(); }
    std::vector<lvl2playerAi*> fighters() { return engine.find_objects_of_type<lvl2playerAi>(); }
    lvl2playerAi& fighter(const std::string& name) {
        GameObject* g = engine.find_by_name(name);
        EXPECT_NE(g, nullptr) << name;
        return *g->get_component<lvl2playerAi>();
    }
    static float health(const GameObject& g) { return HealthBar::image_of(g)->fill_amount(); }
    static float health(const Component& c) { return health(c.game_object()); }
    static void set_health(const Component& c, float f) {
        HealthBar::image_of(c.game_object())->set_fill_amount(f);
    }
    static std::string state(const Component& c) {
        return std::string(c.get_component<Animator>()->current_state());
    }
    UiManager& ui() { return *UiManager::instance; }
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(engine.audio()); }
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& r : audio().history()) {
            n += r.started && r.clip == clip;
        }
        return n;
    }
    bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }
};

}  // namespace pp::testing
