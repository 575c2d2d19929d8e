#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "game/redlight/PlayerController.h"
#include "game/redlight/aiplayer.h"
#include "game/redlight/enemCtr.h"
#include "scenes/redlight_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// The red-light scene on its own (scene 1), with a fixed seed and 60 frames per second.
class RedLightTest : public ::testing::Test, public LevelGame {
  protected:
    explicit RedLightTest(int contestants = 45, std::uint64_t seed = 7) : LevelGame(seed) {
        RedLightOptions o;
        o.contestants = contestants;
        load_alone(engine, 1, "redlight", [o](Engine& e) { build_redlight_scene(e, o); });
    }

    // Taps "Okay" (the tap lands within the frame, after the components' update) and runs the
    // level's first frame.
    void start_level() {
        press("Okay");
        ASSERT_TRUE(runner().GmRun);
        // The tap came at the start of the frame that took it; the level runs from there.
        start_tap = engine.unscaled_time() - k_dt;
        frames(1);
    }
    double start_tap = 0.0;

    PlayerController& runner() { return *engine.find_object_of_type<PlayerController>(); }
    enemCtr& doll() { return *engine.find_object_of_type<enemCtr>(); }
    int shots() { return plays("fire1") + plays("fire2"); }
};

}  // namespace pp::testing
