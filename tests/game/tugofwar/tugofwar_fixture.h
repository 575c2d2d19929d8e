#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/tugofwar/Level_3_Arrow.h"
#include "game/tugofwar/Level_3_Character.h"
#include "game/tugofwar/Level_3_Conroller.h"
#include "scenes/level_hud.h"
#include "scenes/tugofwar_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// The tug-of-war scene in its place (scene 3, level index 2), with a fixed seed and 60 frames per
// second. The scenes around it are empty stand-ins, so a scene change shows as the active index.
class TugOfWarGame : public LevelGame {
  public:
    // `first_scene` 2 starts on a stand-in for the kick fight with its shell HUD.
    explicit TugOfWarGame(std::uint64_t seed = 5, int first_scene = 3) : LevelGame(seed) {
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [](Engine&) {});
        engine.scene_list().add("kickfight", [](Engine& e) {
            LevelHudOptions o;
            o.level_index = 1;
            o.start = LevelStart::KickFight;
            build_level_hud(e, o);
        });
        engine.scene_list().add("tugofwar", [](Engine& e) { build_tugofwar_scene(e); });
        engine.scene_list().add("glassbridge", [](Engine&) {});
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", first_scene - 1);
        engine.load_scene_now(first_scene);
    }
    void press(const std::string& name) { LevelGame::press(name, 2); }
    // A tap in the lower half of the screen: down in the coming frame, up in the one after.
    void tap() {
        pointer(InputEvent::Kind::PointerDown, Vec2{270.0f, 300.0f});
        engine.frame(k_dt);
        pointer(InputEvent::Kind::PointerUp, Vec2{270.0f, 300.0f});
    }
    void start_level() {
        press("btn_start");
        ASSERT_TRUE(ctl().game_run);
    }

    // Starts the contest with the arrow switched off, so that a test sets `can_pull` itself.
    void start_without_arrow() {
        start_level();
        arrow().set_enabled(false);
        ctl().can_pull = false;
    }
    // Moves the rope assembly so that the member's front edge is just inside the dead zone (the
    // member behind it stays out), and runs the physics steps that see it arrive in the dead zone.
    void carry_into_gap(GameObject& member) {
        const Vec3 at = member.transform().position();
        const float edge = at.z < 0.0f ? -1.6f : 1.6f;
        place_rope(rope_z() + edge - at.z);
        frames(2);
    }
    // Takes the dead zone away, so that the rope can be carried anywhere.
    void switch_dead_zone(bool on) {
        engine.find_by_name("Level_3_DeadZone")->get_component<Collider>()->set_enabled(on);
    }
    void place_rope(float z) { ctl().transform().set_position(Vec3{0.0f, 0.0f, z}); }

    Level_3_Conroller& ctl() { return *engine.find_object_of_type<Level_3_Conroller>(); }
    Level_3_Arrow& arrow() { return *engine.find_object_of_type<Level_3_Arrow>(); }
    float rope_z() { return ctl().transform().position().z; }
    int logged(const std::string& text) {
        int n = 0;
        for (const auto& l : engine.log().lines()) {
            if (l.text == text)
                ++n;
        }
        return n;
    }
    std::string state_of(GameObject& member) {
        return std::string(member.get_component<Level_3_Character>()->anim->current_state());
    }
};

class TugOfWarTest : public ::testing::Test, public TugOfWarGame {
  protected:
    explicit TugOfWarTest(std::uint64_t seed = 5) : TugOfWarGame(seed) {}
};

}  // namespace pp::testing
