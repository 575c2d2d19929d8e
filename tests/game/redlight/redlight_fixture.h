#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/physics/physics_world.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/redlight/PlayerController.h"
#include "game/redlight/aiplayer.h"
#include "game/redlight/enemCtr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/redlight_scene.h"

namespace pp::testing {

// The red-light scene on its own (scene 1), with a fixed seed and 60 frames per second.
class RedLightTest : public ::testing::Test {
  protected:
    explicit RedLightTest(int contestants = 45, std::uint64_t seed = 7) : engine(options(seed)) {
        SoundManager::instance.reset();
        gamemanager::instance.reset();
        UiManager::instance.reset();
        RedLightOptions o;
        o.contestants = contestants;
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [o](Engine& e) { build_redlight_scene(e, o); });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(1);
    }
    static EngineOptions options(std::uint64_t seed) {
        EngineOptions o;
        o.seed = seed;
        return o;
    }

    static constexpr double k_dt = 1.0 / 60.0;
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(k_dt);
        }
    }
    void simulate(double seconds) { engine.simulate(seconds, k_dt); }
    // Runs frames until the condition holds or `limit` seconds pass; returns whether it held.
    template <class F>
    bool run_until(F condition, double limit) {
        const double end = engine.unscaled_time() + limit;
        while (engine.unscaled_time() < end) {
            if (condition())
                return true;
            engine.frame(k_dt);
        }
        return condition();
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
    // Taps "Okay" (the tap lands within the frame, after the components' update) and runs the
    // level's first frame.
    void start_level() {
        press("Okay");
        ASSERT_TRUE(runner().GmRun);
        frames(1);
    }

    PlayerController& runner() { return *engine.find_object_of_type<PlayerController>(); }
    enemCtr& doll() { return *engine.find_object_of_type<enemCtr>(); }
    UiManager& ui() { return *UiManager::instance; }
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(engine.audio()); }
    // Starts of a sound, in order.
    std::vector<NullAudioDevice::Record> plays(const std::string& clip) {
        std::vector<NullAudioDevice::Record> out;
        for (const auto& r : audio().history()) {
            if (r.started && r.clip == clip)
                out.push_back(r);
        }
        return out;
    }
    int shots() { return static_cast<int>(plays("fire1").size() + plays("fire2").size()); }
    bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }

    Engine engine;
};

}  // namespace pp::testing
