#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/FpsCamera.h"
#include "game/guard/GameManager.h"
#include "guard_aim.h"
#include "scenes/guard_day1_scene.h"

namespace pp::testing {

// The first guard day on its own, with a fixed seed and 60 frames per second.
class GuardDay1Test : public ::testing::Test {
  protected:
    explicit GuardDay1Test(int racers = 36, std::uint64_t seed = 5) : engine(options(seed)) {
        GuardDay1Options o;
        o.racers = racers;
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("guard_day1", [o](Engine& e) { build_guard_day1_scene(e, o); });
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
    testing::Aim aim() { return testing::Aim(engine, rig()); }
    void pointer(InputEvent::Kind kind, Vec2 at) { aim().pointer(kind, at); }
    void hold_and_drag(Vec2 drag) { aim().hold_and_drag(drag); }
    void release() { aim().release(); }
    Vec2 drag_onto(const Vec3& target) { return aim().drag_onto(target); }

    GameManager& gm() { return *engine.find_object_of_type<GameManager>(); }
    FpsCamera& rig() { return *engine.find_object_of_type<FpsCamera>(); }
    Camera& cam() { return *rig().cam; }
    std::vector<CharactesrController*> racers() {
        return engine.find_objects_of_type<CharactesrController>();
    }
    std::vector<CharactesrController*> marked() {
        std::vector<CharactesrController*> v;
        for (auto* r : racers()) {
            if (r->Loser && !r->Dead)
                v.push_back(r);
        }
        return v;
    }
    CharactesrController* unmarked_in_crowd() {
        GameObject* crowd = gm().CharactersParent.get();
        return crowd && crowd->transform().child_count() > 0
                   ? crowd->transform().child(0)->get_component<CharactesrController>()
                   : nullptr;
    }
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(engine.audio()); }
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& r : audio().history()) {
            n += r.started && r.clip == clip ? 1 : 0;
        }
        return n;
    }
    static bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }

    Engine engine;
};

}  // namespace pp::testing
