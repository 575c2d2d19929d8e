#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/finalduel/endplayerctr.h"
#include "game/finalduel/enemfight.h"
#include "game/finalduel/fighter.h"
#include "scenes/finalduel_scene.h"
#include "scenes/finalduel_scene_values.h"
#include "support/level_game.h"

namespace pp::testing {

// The final duel's scene on its own (scene 7, stored level 6), with a fixed seed and 60 frames
// per second.
class FinalDuelTest : public ::testing::Test, public LevelGame {
  protected:
    explicit FinalDuelTest(std::uint64_t seed = 7) : LevelGame(seed) {
        load_alone(
            engine, 7, "finalduel", [](Engine& e) { build_finalduel_scene(e); }, 6);
        frames(1);
    }
    // Pointer events at pixel positions of the 540 × 960 screen.
    void down(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerDown, Vec2{x, y}); }
    void move(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerMove, Vec2{x, y}); }
    void up(float x, float y = 300.0f) { pointer(InputEvent::Kind::PointerUp, Vec2{x, y}); }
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
    GameObject* object(const std::string& name) { return engine.find_by_name(name); }
    std::vector<GameObject*> food() { return engine.find_with_tag("food"); }
};

}  // namespace pp::testing
