#include "scenes/level_hud.h"

#include "engine/render/signal_palette.h"
#include "game/shell/SoundManager.h"
#include "game/shell/WinEffect.h"
#include "game/shell/livechance.h"
#include "game/shell/sound_bank.h"
#include "scenes/pause_menu.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using ui_builder::Rect;

constexpr Color k_dim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color k_go{0.15f, 0.7f, 0.35f, 1.0f};

Rect top(float x, float y, float w, float h) {
    return Rect{Vec2{x, y}, Vec2{w, h}, Vec2{0.5f, 1.0f}, Vec2{0.5f, 1.0f}};
}
Rect centre(float x, float y, float w, float h) {
    return Rect{Vec2{x, y}, Vec2{w, h}};
}
Rect full() {
    return Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}};
}
// The whole screen but a strip along the bottom.
Rect above(float bottom) {
    return Rect{Vec2{0.0f, 0.5f * bottom}, Vec2{0.0f, -bottom}, Vec2{0.0f}, Vec2{1.0f}};
}

// Binds a button to an operation of the scene's manager, read through a handle so a button that
// outlives its manager does nothing.
std::function<void()> call(UiManager& ui, void (UiManager::*op)()) {
    Ref<UiManager> ref = ui;
    return [ref, op] {
        if (UiManager* m = ref.get()) {
            (m->*op)();
        }
    };
}

constexpr int k_last_level = 6;

// Three stars that fill in and confetti over the whole screen; it lets every tap through.
GameObject& build_win_effect(GameObject& root) {
    using namespace ui_builder;
    GameObject& effect = element(root, "wineffet", full());
    WinEffect& fx = effect.add_component<WinEffect>();
    const char* k_star = "\u2605";
    for (int k = 0; k < 3; ++k) {
        // Low between the title and the button, so the scene's doll or boss stays in view over them.
        const float x = 200.0f * static_cast<float>(k - 1);
        const float y = k == 1 ? -40.0f : -70.0f;
        const Rect at = centre(x, y, 180.0f, 180.0f);
        Text& dark =
            label(effect, "star_slot" + std::to_string(k), at, k_star, 170, Color{0.1f, 0.1f, 0.15f, 0.7f});
        dark.outline_width = 4.0f;
        Text& lit =
            label(effect, "win_star" + std::to_string(k), at, k_star, 170, Color{1.0f, 0.82f, 0.15f, 1.0f});
        lit.outline_width = 4.0f;
        lit.outline_color = Color{0.55f, 0.3f, 0.0f, 1.0f};
        fx.stars.push_back(lit.game_object());
    }
    const Color colours[] = {{1.0f, 0.2f, 0.35f, 1.0f}, {1.0f, 0.85f, 0.1f, 1.0f}, {0.2f, 0.8f, 0.3f, 1.0f},
                             {0.2f, 0.55f, 1.0f, 1.0f}, {0.85f, 0.3f, 1.0f, 1.0f}, {1.0f, 0.55f, 0.1f, 1.0f}};
    for (int k = 0; k < 60; ++k) {
        GameObject& flake =
            panel(effect, "confetti" + std::to_string(k), centre(0.0f, 0.0f, 24.0f, 14.0f), colours[k % 6]);
        flake.get_component<Image>()->raycast_target = false;
        fx.confetti.push_back(*flake.get_component<RectTransform>());
    }
    effect.set_active(false);
    return effect;
}

// The win and lose panels. The last level's win panel ends the run: it gives the run's figures and
// starts the next run.
void build_result_panels(GameObject& root, LevelHud& hud, bool last_level) {
    using namespace ui_builder;
    UiManager& ui = *hud.ui;
    GameObject& win = panel(root, "winpanel", full(), k_dim);
    hud.winpanel = &win;
    ui.winpanel = win;
    if (last_level) {
        label(win, "win_title", centre(0.0f, 560.0f, 1000.0f, 200.0f), "Run complete!", 100,
              Color{1.0f, 0.85f, 0.2f, 1.0f});
        label(win, "win_subtitle", centre(0.0f, 440.0f, 1000.0f, 90.0f), "You survived all seven games", 52);
        // Under the button: the stars fill the space above it.
        ui.run_figures = label(win, "run_figures", centre(0.0f, -490.0f, 900.0f, 160.0f), "", 54);
        button(win, "nextlvl", centre(0.0f, -300.0f, 560.0f, 170.0f), "Play again",
               call(ui, &UiManager::nextlvl), k_go);
    } else {
        label(win, "win_title", centre(0.0f, 320.0f, 1000.0f, 200.0f), "You survived", 96);
        button(win, "nextlvl", centre(0.0f, -250.0f, 560.0f, 170.0f), "Next level",
               call(ui, &UiManager::nextlvl), k_go);
    }
    win.set_active(false);
    // Over the win panel: the stars between its title and its button.
    ui.wineffet = build_win_effect(root);
    GameObject& lose = panel(root, "losepanel", full(), Color{0.35f, 0.0f, 0.0f, 0.6f});
    hud.losepanel = &lose;
    ui.losepanel = lose;
    // Says why, in a few words, under the level's own line about the player (at the top).
    Text& why = label(lose, "lose_why", centre(0.0f, 320.0f, 1040.0f, 240.0f), "Eliminated", 72);
    why.outline_width = 4.0f;
    ui.lose_why = why;
    button(lose, "btn_retry", centre(0.0f, -250.0f, 560.0f, 170.0f), "Retry",
           call(ui, &UiManager::btn_retry));
    lose.set_active(false);
}

}  // namespace

Text& instruction_card(GameObject& parent, const std::string& name, const ui_builder::Rect& rect,
                       const std::string& text, int size) {
    using namespace ui_builder;
    GameObject& card = panel(parent, name + "_card", rect, Color{0.04f, 0.05f, 0.1f, 0.82f});
    Image* look = card.get_component<Image>();
    look->corner_radius = 30.0f;
    look->raycast_target = false;
    return label(card, name, Rect{Vec2{0.0f}, rect.size - Vec2{40.0f, 20.0f}}, text, size);
}

GameObject& loss_banner(const LevelHud& hud, const std::string& text, const std::string& name) {
    using namespace ui_builder;
    Text& line = label(*hud.canvas, name, Rect{Vec2{0.0f, 560.0f}, Vec2{1000.0f, 160.0f}}, text, 70,
                       Color{1.0f, 0.3f, 0.3f, 1.0f});
    line.outline_width = 4.0f;
    line.game_object().set_active(false);
    return line.game_object();
}

LevelHud build_level_hud(Engine& e, const LevelHudOptions& o) {
    using namespace ui_builder;
    LevelHud hud;
    // A level entered first (started on its own) still has its sounds; coming from the boot
    // scene, this second manager removes itself and the boot's one plays.
    e.create_object("SoundManager").add_component<SoundManager>().sounds = make_sound_table();
    GameObject& manager = e.create_object("UiManager");
    UiManager& ui = manager.add_component<UiManager>();
    ui.t = o.t;
    hud.ui = &ui;

    GameObject& root = canvas(e, "hud");
    hud.canvas = &root;
    // Everything in play sits in a strip along the top and in the corners under it, so the doll
    // (in the middle of the screen's upper half) and her turn stay in clear view.
    ui.LevelText = label(root, "LevelText", top(0.0f, -70.0f, 420.0f, 100.0f), "Level", 56);

    GameObject& tries = element(root, "livechance", top(-400.0f, -75.0f, 220.0f, 120.0f));
    tries.add_component<livechance>();
    label(tries, "tries", Rect{Vec2{40.0f, 0.0f}, Vec2{120.0f, 120.0f}}, "3", 80);
    label(tries, "tries_caption", Rect{Vec2{-70.0f, 0.0f}, Vec2{120.0f, 60.0f}}, "Tries", 36);

    // Start panel.
    GameObject& start = panel(root, "startpanel", full(), k_dim);
    hud.startpanel = &start;
    ui.startpanel = start;
    label(start, "start_title", centre(0.0f, o.title_y, 1000.0f, 160.0f), o.title, 86);
    const Rect start_rect = centre(0.0f, -250.0f, 560.0f, 170.0f);
    switch (o.start) {
        case LevelStart::RedLight: {
            // Okay starts the level: the start button lies exactly under it, so nothing of it shows.
            button(start, "btnstart", start_rect, "Start", call(ui, &UiManager::btnstart), k_go);
            GameObject& tutorial = panel(root, "tutorial", full(), Color{0.05f, 0.05f, 0.1f, 0.92f});
            ui.tutorial = tutorial;
            label(tutorial, "tutorial_title", centre(0.0f, 420.0f, 1000.0f, 160.0f), o.title, 86);
            label(tutorial, "tutorial_text", centre(0.0f, 130.0f, 980.0f, 460.0f),
                  "Drag the stick at the bottom\n(or the arrow keys) to run\non green light.\n\n"
                  "Freeze on red light,\nor the doll sees you.",
                  60);
            button(tutorial, "Okay", start_rect, "Okay", call(ui, &UiManager::Okay), k_go);
            break;
        }
        case LevelStart::KickFight:
            button(start, "btnstart2", start_rect, "Start", call(ui, &UiManager::btnstart2), k_go);
            break;
        case LevelStart::CountdownOnly:
            button(start, "btnstartlvl5", start_rect, "Start", call(ui, &UiManager::btnstartlvl5), k_go);
            break;
        case LevelStart::OwnPanel:
            // Without a name the level brings its start button elsewhere.
            if (!o.start_button.empty()) {
                button(start, o.start_button, start_rect, "Start", call(ui, &UiManager::btnstartlvl5), k_go);
            }
            break;
        case LevelStart::PlayerTap:
        case LevelStart::FirstTap: {
            label(start, "tap_hint", centre(0.0f, -250.0f, 900.0f, 120.0f), "Tap to start", 64);
            if (o.start == LevelStart::PlayerTap) {
                break;
            }
            Button& b = button(start, "tap_to_start", full(), "", call(ui, &UiManager::btnstartlvl5),
                               Color{0.0f, 0.0f, 0.0f, 0.0f});
            if (Image* look = b.game_object().get_component<Image>()) {
                look->corner_radius = 0.0f;
            }
            break;
        }
    }

    // Gameplay panel.
    // Above the bottom banner's strip: a control placed at the panel's bottom is never under the ad.
    GameObject& play = element(root, "gameplaypanel", above(k_controls_bottom));
    hud.gameplaypanel = &play;
    ui.gameplaypanel = play;
    ui.timershow = label(play, "timershow", top(400.0f, -75.0f, 220.0f, 120.0f),
                         std::to_string(static_cast<int>(o.t)), 84);
    if (o.level_index == 0) {
        // The first level's second countdown display is kept up to date but not drawn: one
        // countdown on the screen is enough.
        Text& txtpr = label(play, "txtpr", top(400.0f, -165.0f, 220.0f, 60.0f), "", 40);
        txtpr.rich = true;
        txtpr.game_object().set_active(false);
        ui.txtpr = txtpr;
        // Tries are given back on the first level, so a loss here costs nothing.
        Text& practice = label(play, "practice", top(0.0f, -195.0f, 640.0f, 50.0f),
                               "Practice: losses here are free", 34, Color{1.0f, 1.0f, 0.85f, 1.0f});
        practice.outline_width = 3.0f;
        GameObject& gauge = panel(play, "red", top(0.0f, -150.0f, 560.0f, 24.0f),
                                  signal_colour(e, Color{0.9f, 0.15f, 0.2f, 1.0f}, Signal::Stop));
        Image* gauge_image = gauge.get_component<Image>();
        gauge_image->fill_method = FillMethod::Horizontal;
        gauge_image->set_fill_amount(0.0f);
        ui.red = gauge;
        // The light: a green lamp shown from the first green phase on, and the red lamp drawn over it
        // from the doll's turn until the next green phase.
        const Rect lamp = top(-410.0f, -200.0f, 110.0f, 110.0f);
        GameObject& green =
            panel(play, "green", lamp, signal_colour(e, Color{0.15f, 0.85f, 0.3f, 1.0f}, Signal::Go));
        green.get_component<Image>()->ellipse = true;
        label(green, "green_label", Rect{Vec2{0.0f}, Vec2{120.0f, 60.0f}}, "GO", 44);
        green.set_active(false);
        ui.green = green;
        GameObject& red_light = panel(play, "redlightobj", lamp,
                                      signal_colour(e, Color{0.95f, 0.15f, 0.15f, 1.0f}, Signal::Stop));
        red_light.get_component<Image>()->ellipse = true;
        label(red_light, "redlight_label", Rect{Vec2{0.0f}, Vec2{120.0f, 60.0f}}, "STOP", 36);
        label(red_light, "redlight_banner", Rect{Vec2{410.0f, -5.0f}, Vec2{440.0f, 70.0f}}, "RED LIGHT", 52,
              signal_colour(e, Color{0.95f, 0.2f, 0.2f, 1.0f}, Signal::Stop));
        red_light.set_active(false);
        ui.redlightobj = red_light;
    }
    play.set_active(false);

    build_result_panels(root, hud, o.level_index == k_last_level);
    build_pause_menu(e, root, pause_button_rect());
    return hud;
}

}  // namespace pp
