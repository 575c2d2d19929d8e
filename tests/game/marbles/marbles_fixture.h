#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/marbles/barpwr.h"
#include "game/marbles/lvl5cammove.h"
#include "game/marbles/lvl5marblectr.h"
#include "game/marbles/lvl5marbleinstant.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/marbles_scene.h"
#include "support/engine_fixture.h"

namespace pp::testing {

// The marbles scene on its own (scene 6), with a fixed seed and 60 frames per second.
class MarblesTest : public EngineTest {
  protected:
    explicit MarblesTest(std::uint64_t seed = 7) {
        engine.random().reseed(seed);
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        for (int k = 0; k < 6; ++k) {
            engine.scene_list().add("empty" + std::to_string(k), [](Engine&) {});
        }
        engine.scene_list().add("marbles", [](Engine& e) { build_marbles_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", 5);
        engine.load_scene_now(6);
        frames(1);
    }

    static constexpr double k_dt = 1.0 / 60.0;
    // Plays frames until `done` holds, for at most `limit` seconds; says whether it held.
    template <class F>
    bool run_until(F done, double limit) {
        for (double left = limit; !done(); left -= k_dt) {
            if (left <= 0.0)
                return false;
            frames(1);
        }
        return true;
    }
    // Taps a button through the user interface, then plays the frame it lands in.
    void press(const std::string& name) {
        std::string why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        frames(1);
    }
    void start_level() { press("btnstartlvl5"); }

    // Puts the marker at `x` on its track and throws at once.
    void throw_at(float x) {
        bar().rec->set_anchored_position(Vec2{x, bar().rec->anchored_position().y});
        bar().multicoins();
    }
    // Throws from `x` and waits for the turn to come back (a new marble waiting).
    void throw_and_wait(float x) {
        const int before = spawner().i;
        throw_at(x);
        ASSERT_TRUE(
            run_until([&] { return spawner().i == before + 1 || spawner().win || spawner().lose; }, 8.0));
    }
    static constexpr float k_left = 100.0f;
    static constexpr float k_straight = 330.0f;
    static constexpr float k_right = 600.0f;

    barpwr& bar() { return *engine.find_object_of_type<barpwr>(); }
    lvl5marbleinstant& spawner() { return *engine.find_object_of_type<lvl5marbleinstant>(); }
    lvl5cammove& cam() { return *engine.find_object_of_type<lvl5cammove>(); }
    UiManager& ui() { return *UiManager::instance; }
    std::vector<lvl5marblectr*> marbles() { return engine.find_objects_of_type<lvl5marblectr>(); }
    lvl5marblectr& last_marble() { return *marbles().back(); }
    static Rigidbody& body(lvl5marblectr& m) { return *m.get_component<Rigidbody>(); }
    GameObject* waiting() { return GameObject::find_one_with_tag("marble"); }
    Image& fill() { return *bar().get_component<Image>(); }

    // How often a clip has started.
    std::size_t plays(const std::string& clip) {
        const auto& history = static_cast<NullAudioDevice&>(engine.audio()).history();
        return static_cast<std::size_t>(std::count_if(
            history.begin(), history.end(), [&](const auto& r) { return r.started && r.clip == clip; }));
    }
    int count_log(const std::string& text) {
        int n = 0;
        for (const auto& t : engine.log().texts(LogLevel::Info)) {
            n += t == text;
        }
        return n;
    }
    static bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }
};

}  // namespace pp::testing
