/*
 * Builds the round pause button on a level's HUD and, on a canvas of its own, the menu it opens.
 * The buttons hold no state: their callbacks look up the PauseMenu system and call it. In return
 * PauseMenu gets a View with pointers to the panel, the texts and the volume bar built here. The
 * panel is hidden before the view is attached, so the level starts with the menu closed.
 */
#include "scenes/pause_menu.h"

#include <functional>

#include "engine/ui/canvas.h"
#include "engine/ui/pointer_area.h"
#include "game/shell/PauseMenu.h"

namespace pp {

namespace {

using ui_builder::Rect;

// Under the ads' canvases (banner 900, full-screen 1000), over every level's own.
constexpr int k_sort_order = 500;
constexpr Color k_shade{0.02f, 0.03f, 0.06f, 0.86f};
constexpr Color k_row{0.22f, 0.26f, 0.36f, 1.0f};
constexpr Color k_resume{0.15f, 0.7f, 0.35f, 1.0f};

// `y` is measured from the panel's middle. Rows are 130 high, so their centres need to be further
// apart than that: 440 and 270 leave a gap of 40.
Rect row(float y, float w = 760.0f) {
    return Rect{Vec2{0.0f, y}, Vec2{w, 130.0f}};
}

// One helper serves the plain menu actions through a member pointer. The system is looked up at
// each tap, so the engine has to outlive the button.
std::function<void()> menu_call(Engine& e, void (PauseMenu::*op)()) {
    Engine* engine = &e;
    return [engine, op] { (engine->system<PauseMenu>().*op)(); };
}

// Reads the volume at the moment of the tap, so repeated taps add up: from 50, two taps on "-" ask
// for 40 and then 30.
std::function<void()> volume_step(Engine& e, int step) {
    Engine* engine = &e;
    return [engine, step] {
        PauseMenu& menu = engine->system<PauseMenu>();
        menu.set_volume(menu.settings().volume + step);
    };
}

}  // namespace

Rect pause_button_rect() {
    return Rect{Vec2{-80.0f, -270.0f}, Vec2{110.0f, 110.0f}, Vec2{1.0f, 1.0f}, Vec2{1.0f, 1.0f}};
}

void build_pause_menu(Engine& e, GameObject& hud_canvas, const Rect& button_rect) {
    using namespace ui_builder;
    PauseMenu& menu = e.system<PauseMenu>();
    Button& pause = button(hud_canvas, "btn_pause", button_rect, "II", menu_call(e, &PauseMenu::open),
                           Color{0.1f, 0.12f, 0.18f, 0.8f});
    if (Image* look = pause.game_object().get_component<Image>()) {
        look->ellipse = true;
    }
    // A light rim, so the button reads on a dark scene as on a bright one.
    GameObject& rim = ui_builder::panel(pause.game_object(), "btn_pause_rim",
                                        Rect{Vec2{0.0f}, button_rect.size}, Color{1.0f, 1.0f, 1.0f, 0.85f});
    if (Image* ring = rim.get_component<Image>()) {
        ring->ellipse = true;
        ring->outline_width = 6.0f;
        // The rim covers the whole button, so it would take the taps meant for it.
        ring->raycast_target = false;
    }

    GameObject& root = canvas(e, "pausecanvas");
    // An explicit order is needed because creation order would let a canvas built later cover the
    // menu.
    root.get_component<Canvas>()->sort_order = k_sort_order;
    // Stretched over the screen and hit-tested, so nothing under the menu takes a tap.
    GameObject& panel =
        ui_builder::panel(root, "pausepanel", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}}, k_shade);
    label(panel, "pause_title", row(640.0f, 900.0f), "Paused", 110);
    button(panel, "pause_resume", row(440.0f), "Resume", menu_call(e, &PauseMenu::resume), k_resume);
    PauseMenu::View view;
    view.panel = &panel;
    // The button's own caption is left empty; a separate label inside it carries the text, so the
    // view can point to it.
    view.sound =
        &label(button(panel, "pause_sound", row(270.0f), "", menu_call(e, &PauseMenu::toggle_sound), k_row)
                   .game_object(),
               "pause_sound_text", Rect{Vec2{0.0f}, Vec2{740.0f, 120.0f}}, "Sound: on", 56);
    view.volume = &label(panel, "pause_volume_text", row(150.0f), "Volume 100%", 48);
    button(panel, "pause_volume_down", Rect{Vec2{-440.0f, 60.0f}, Vec2{110.0f, 110.0f}}, "-",
           volume_step(e, -10), k_row);
    button(panel, "pause_volume_up", Rect{Vec2{440.0f, 60.0f}, Vec2{110.0f, 110.0f}}, "+", volume_step(e, 10),
           k_row);
    GameObject& track = ui_builder::panel(panel, "pause_volume", Rect{Vec2{0.0f, 60.0f}, Vec2{640.0f, 70.0f}},
                                          Color{0.1f, 0.1f, 0.14f, 1.0f});
    Engine* engine = &e;
    // Passes on the x of the press as it comes and leaves turning it into a volume to
    // slide_volume. The pointer's number is ignored, so any finger will do.
    track.add_component<PointerArea>().on_pointer_down = [engine](int, Vec2 p) {
        engine->system<PauseMenu>().slide_volume(p.x);
    };
    GameObject& fill =
        ui_builder::panel(track, "pause_volume_fill", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
                          Color{0.95f, 0.8f, 0.25f, 1.0f});
    Image* fill_image = fill.get_component<Image>();
    fill_image->fill_method = FillMethod::Horizontal;
    // The fill lies over the track, and presses have to reach the track's PointerArea.
    fill_image->raycast_target = false;
    view.volume_bar = &fill;
    view.haptics = &label(
        button(panel, "pause_haptics", row(-90.0f), "", menu_call(e, &PauseMenu::toggle_haptics), k_row)
            .game_object(),
        "pause_haptics_text", Rect{Vec2{0.0f}, Vec2{740.0f, 120.0f}}, "Vibration: on", 56);
    view.colours = &label(
        button(panel, "pause_colours", row(-250.0f), "", menu_call(e, &PauseMenu::toggle_safe_colours), k_row)
            .game_object(),
        "pause_colours_text", Rect{Vec2{0.0f}, Vec2{740.0f, 120.0f}}, "Colour-blind safe: off", 50);
    button(panel, "pause_leave", row(-420.0f), "Leave", menu_call(e, &PauseMenu::leave));
    panel.set_active(false);
    // Comes last, once the pointers above are filled in.
    menu.attach(view);
}

}  // namespace pp
