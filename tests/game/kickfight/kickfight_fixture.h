#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/kickfight/HealthBar.h"
#include "game/kickfight/lvl2playerAi.h"
#include "game/kickfight/lvl2playerctr.h"
#include "scenes/kickfight_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// The kick-fight scene on its own (scene 2), with a fixed seed and 60 frames per second.
class KickFightTest : public ::testing::Test, public LevelGame {
  protected:
    explicit KickFightTest(int fighters = 12, std::uint64_t seed = 7) : LevelGame(seed) {
        KickFightOptions o;
        o.fighters = fighters;
        load_alone(engine, 2, "kickfight", [o](Engine& e) { build_kickfight_scene(e, o); });
        frames(1);
        ticks(1);  // the crowd takes its fighters in at the clock's first tick
    }
    // Frames until the fight's clock has ticked `n` more times: at 60 frames a second a frame
    // holds none, one or two ticks, so the last frame may run one more.
    void ticks(int n) {
        const std::int64_t end = player().ticks() + n;
        while (player().ticks() < end) {
            frames(1);
        }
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
    // The name must exist and carry fighter rules: the EXPECT reports a missing object but does
    // not stop the dereference after it.
    lvl2playerAi& fighter(const std::string& name) {
        GameObject* g = engine.find_by_name(name);
        EXPECT_NE(g, nullptr) << name;
        return *g->get_component<lvl2playerAi>();
    }
    static float health(const GameObject& g) { return HealthBar::image_of(g)->fill_amount(); }
    static float health(const Component& c) { return health(c.game_object()); }
    // Takes a fill from 0, empty, to 1, full.
    static void set_health(const Component& c, float f) {
        HealthBar::image_of(c.game_object())->set_fill_amount(f);
    }
    static std::string state(const Component& c) {
        return std::string(c.get_component<Animator>()->current_state());
    }
};

}  // namespace pp::testing
