#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/haptics.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"
#include "game/dalgona/Level_5_boxControl.h"
#include "game/dalgona/Level_5_cam.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/Level_5_timer.h"
#include "scenes/dalgona_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// Loads the dalgona scene on its own (as scene 1) and runs its first frame.
inline void load_dalgona(Engine& engine) {
    reset_shell();
    Level_5_controller::Instance.reset();
    Level_5_timer::instance.reset();
    Haptics::clear_history();
    load_alone(
        engine, 1, "dalgona", [](Engine& e) { build_dalgona_scene(e); }, 4);
    engine.frame(1.0 / 60.0);
}

// The dalgona scene with a fixed seed and 60 frames per second.
class DalgonaTest : public ::testing::Test, public LevelGame {
  protected:
    explicit DalgonaTest(std::uint64_t seed = 7) : LevelGame(seed) { load_dalgona(engine); }
    // Puts the finger down (it lands in the next frame) or lifts it.
    void hold(const Vec2& at = Vec2{270.0f, 300.0f}) { pointer(InputEvent::Kind::PointerDown, at); }
    void lift(const Vec2& at = Vec2{270.0f, 300.0f}) { pointer(InputEvent::Kind::PointerUp, at); }
    Vec2 screen_point(const Vec3& world) {
        const Vec3 p = Camera::main(engine)->world_to_screen_point(world);
        return Vec2{p.x, p.y};
    }
    GameObject& box(int k) { return *named("box" + std::to_string(k)); }
    Level_5_boxControl& box_control(int k) { return *box(k).get_component<Level_5_boxControl>(); }
    void tap_box(int k) { tap_pixels(screen_point(box(k).transform().position())); }
    // Chooses a box and waits for its lid to come off.
    void open_box(int k) {
        tap_box(k);
        ASSERT_TRUE(run_until([this] { return shown(timer_panel()); }, 3.0)) << "the lid never came off";
    }
    // Opens a box and presses the start button.
    void start_carving(int k = 1) {
        open_box(k);
        press("btn_start_game");
        ASSERT_TRUE(candy().active);
    }
    Level_5_controller& controller() { return *engine.find_object_of_type<Level_5_controller>(); }
    Level_5_Control_Dalgona& candy() { return *controller().control_dalgona_chosen; }
    Level_5_timer& countdown() { return *timer_panel()->get_component<Level_5_timer>(); }
    Ref<GameObject> timer_panel() { return named("panel_timer"); }
    // The first object so named, shown or not.
    GameObject* named(const std::string& name) {
        for (GameObject* g : engine.all_objects()) {
            if (g->name() == name && !g->is_destroying())
                return g;
        }
        return nullptr;
    }
    GameObject& camera_object() { return Camera::main(engine)->game_object(); }
    std::string text_of(const std::string& name) {
        GameObject* g = engine.find_by_name(name);
        Text* t = g ? g->get_component<Text>() : nullptr;
        return t ? t->text : std::string("(none)");
    }
    std::vector<HapticPulse> pulses(HapticKind kind) {
        std::vector<HapticPulse> out;
        for (const auto& p : Haptics::history()) {
            if (p.kind == kind)
                out.push_back(p);
        }
        return out;
    }
    int carved_parts() {
        int n = 0;
        for (const auto& g : candy().dalgona_break_parts)
            n += shown(g) ? 1 : 0;
        return n;
    }
};

}  // namespace pp::testing
