/*
 * Builds the loading screen and the two ways out of it. It sets up sound, the gamemanager and, if
 * none exist yet, the run services, then a canvas whose bar and percentage are handed to
 * LoadingProgress. One way out is the guard button; the other is an inactive object with
 * startmygame, which the loading component gets a reference to and whose start loads the saved
 * level's scene.
 */
#include "engine/ui/image.h"
#include "game/ads/AdmobManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/gamemanager.h"
#include "game/shell/loading.h"
#include "game/shell/loading_progress.h"
#include "game/shell/sound_bank.h"
#include "game/shell/startmygame.h"
#include "scenes/run_services.h"
#include "scenes/scene_list.h"
#include "scenes/ui_builder.h"

namespace pp {

void build_boot_scene(Engine& e) {
    using namespace ui_builder;
    GameObject& sound = e.create_object("SoundManager");
    sound.add_component<SoundManager>().sounds = make_sound_table();

    e.create_object("gamemanager").add_component<gamemanager>();

    // Coming back to the boot scene (a reset from it) must not start a second set of services.
    if (!AdmobManager::instance) {
        build_run_services(e);
    }

    GameObject& ui = canvas(e, "loadingcanvas");
    panel(ui, "background", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
          Color{0.07f, 0.36f, 0.33f, 1});
    label(ui, "title", Rect{Vec2{0.0f, 300.0f}, Vec2{1000.0f, 200.0f}}, "Playground Peril", 110);
    label(ui, "subtitle", Rect{Vec2{0.0f, 150.0f}, Vec2{1000.0f, 100.0f}}, "Seven games. Three tries.", 52);
    panel(ui, "loading_track", Rect{Vec2{0.0f, -300.0f}, Vec2{800.0f, 50.0f}}, Color{0.0f, 0.0f, 0.0f, 0.4f});
    GameObject& bar = panel(ui, "loading_bar", Rect{Vec2{0.0f, -300.0f}, Vec2{800.0f, 50.0f}},
                            Color{0.95f, 0.2f, 0.45f, 1});
    Image& bar_image = *bar.get_component<Image>();
    bar_image.fill_method = FillMethod::Horizontal;
    bar_image.set_fill_amount(0.0f);
    Text& percent =
        label(ui, "loading_text", Rect{Vec2{0.0f, -400.0f}, Vec2{800.0f, 90.0f}}, "Loading 0%", 48);
    LoadingProgress& progress = ui.add_component<LoadingProgress>();
    progress.bar = bar_image;
    progress.percent = percent;
    // The sum of the loading component's two waits, so that the bar is timed to both together.
    progress.duration = loading::k_wait_before_ad + loading::k_wait_after_ad;

    // The second mode: the guard's three days, entered from here at any moment of the loading.
    button(
        ui, "guard_mode", Rect{Vec2{0.0f, -620.0f}, Vec2{620.0f, 150.0f}}, "Guard mode",
        [] {
            // Looked up at the press, so the lambda captures nothing from this function.
            Engine& engine = Engine::current();
            // A press while another scene load is pending is dropped, so it does not ask for a
            // second one.
            if (!engine.scene_load_pending()) {
                engine.load_scene("guard_day1");
            }
        },
        Color{0.25f, 0.25f, 0.3f, 1});

    GameObject& start = e.create_object("startgameobj");
    start.add_component<startmygame>();
    // Kept inactive here because startmygame::start leaves this scene as soon as it runs.
    start.set_active(false);
    e.create_object("loading").add_component<loading>().startgameobj = start;
}

}  // namespace pp
