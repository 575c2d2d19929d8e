/*
 * Loads one guard day by itself and gives tests short ways to aim, shoot and look up what is in
 * the scene. Loading happens in the constructor, before a test body runs. Each aiming gesture goes
 * through a new Aim built on the current rig, and each lookup searches the live scene again
 * instead of keeping a pointer. gm(), rig() and cam() dereference what they find, so those objects
 * must exist.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/FpsCamera.h"
#include "game/guard/GameManager.h"
#include "guard_aim.h"
#include "scenes/guard_day1_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// The first guard day on its own, with a fixed seed and 60 frames per second.
class GuardDay1Test : public ::testing::Test, public LevelGame {
  protected:
    explicit GuardDay1Test(int racers = 36, std::uint64_t seed = 5) : LevelGame(seed) {
        GuardDay1Options o;
        o.racers = racers;
        load_alone(engine, 1, "guard_day1", [o](Engine& e) { build_guard_day1_scene(e, o); });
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
    // A loser drops out of this list once Dead is set, so a later call can return fewer racers.
    std::vector<CharactesrController*> marked() {
        std::vector<CharactesrController*> v;
        for (auto* r : racers()) {
            if (r->Loser && !r->Dead)
                v.push_back(r);
        }
        return v;
    }
    // Takes the first child of CharactersParent without checking its Loser flag; null if the
    // parent is gone or empty.
    CharactesrController* unmarked_in_crowd() {
        GameObject* crowd = gm().CharactersParent.get();
        return crowd && crowd->transform().child_count() > 0
                   ? crowd->transform().child(0)->get_component<CharactesrController>()
                   : nullptr;
    }
};

}  // namespace pp::testing
