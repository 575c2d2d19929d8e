#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/storage/settings_store.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "game/glassbridge/Level_4_Glass.h"
#include "game/glassbridge/Level_4_Timer.h"
#include "game/glassbridge/Level_4_cam.h"
#include "scenes/scene_list.h"
#include "support/level_game.h"

namespace pp::testing {

// The glass bridge (level index 3, scene 4) of the game's own scene list, with a fixed seed and
// 60 frames per second.
class GlassBridgeTest : public ::testing::Test, public LevelGame {
  protected:
    explicit GlassBridgeTest(std::uint64_t seed = 5, bool first_frame = true) : LevelGame(seed) {
        register_scenes(engine.scene_list());
        engine.settings().set_int("firsttime", 1);
        engine.settings().set_int("level", 3);
        engine.load_scene_now(4);
        // The first frame starts the components: the draw and the preview begin.
        if (first_frame) {
            engine.frame(k_dt);
        }
    }

    // Waits out the preview and the camera move, then taps the start button.
    void start_level() {
        ASSERT_TRUE(run_until([&] { return ctr().show_start; }, 12.0));
        press("btn_start");
        ASSERT_TRUE(ctr().start_game);
    }
    // A tap (down, then up a frame later) where the camera sees `world`.
    void tap_world(const Vec3& world) {
        const Vec3 s = Camera::main(engine)->world_to_screen_point(world);
        tap_pixels(Vec2{s.x, s.y});
    }
    void key(const std::string& name) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = name;
        e.down = true;
        engine.input().push(e);
        frames(1);
        e.down = false;
        engine.input().push(e);
        frames(1);
    }
    // The middle of a panel's glass.
    Vec3 glass_centre(int index) { return glass(index).pos_jumping->transform().position(); }
    void tap_glass(int index) { tap_world(glass_centre(index)); }
    // The panel of step `step` that is safe (or breaks).
    int safe_of(int step) { return glass(2 * step).type == glass_type::true_glass ? 2 * step : 2 * step + 1; }
    int wrong_of(int step) { return safe_of(step) ^ 1; }
    bool landed() { return !ctr().anim->is_in_state("jump"); }
    // Taps the safe panel of the current step and waits for the landing.
    void cross_step() {
        const int step = ctr().actual_step - 1;
        const int before = ctr().actual_step;
        tap_glass(safe_of(step));
        ASSERT_TRUE(run_until([&] { return ctr().actual_step != before || ctr().active_finish; }, 3.0));
        frames(20);  // the camera settles
    }

    Level_4_Controller& ctr() { return *engine.find_object_of_type<Level_4_Controller>(); }
    Level_4_Glass& glass(int index) { return *ctr().list_glasses.at(static_cast<std::size_t>(index)); }
    // On the countdown label, inside the in-game panel (hidden until the start).
    Level_4_Timer& countdown() { return *ui().timershow->game_object().get_component<Level_4_Timer>(); }
    Level_4_cam& follow() { return *engine.find_object_of_type<Level_4_cam>(); }
    GameObject& player() { return ctr().game_object(); }
    GameObject& camera_object() { return *ctr().my_cam; }
    // The material a panel shows: 0 plain, 1 selectable, 2 preview (-1 for anything else).
    int look(int index) {
        const auto& m = glass(index).get_component<MeshRenderer>()->shared_material();
        for (std::size_t k = 0; k < ctr().mats.size(); ++k) {
            if (ctr().mats[k] == m)
                return static_cast<int>(k);
        }
        return -1;
    }
    int count_shattered() {
        int n = 0;
        for (int i = 0; i < 14; ++i) {
            // The broken copy is shown, or already taken away once its shards fell.
            const Ref<GameObject>& broken = glass(i).break_glass;
            n += !broken || broken->active_self() ? 1 : 0;
        }
        return n;
    }
    bool logged(const std::string& text) {
        for (const auto& l : engine.log().lines()) {
            if (l.text == text)
                return true;
        }
        return false;
    }
};

}  // namespace pp::testing
