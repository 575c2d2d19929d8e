#include "engine/ui/image.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdmobOpenApp.h"
#include "game/ads/Authentication.h"
#include "game/ads/MyAppStart.h"
#include "game/shell/SoundManager.h"
#include "game/shell/gamemanager.h"
#include "game/shell/loading.h"
#include "game/shell/loading_progress.h"
#include "game/shell/sound_bank.h"
#include "game/shell/startmygame.h"
#include "scenes/scene_list.h"
#include "scenes/ui_builder.h"
#include "services/deployment.h"

namespace pp {

namespace {

// The ad and service objects that last the whole run.
void build_run_services(Engine& e) {
    const DeploymentSettings deployment = DeploymentSettings::from(e.config());

    // Admob sits on the handler's object so that it outlives every scene load; it comes first so
    // that it turns on the network's main-thread events before the handler's first loads.
    GameObject& handler = e.create_object("ADs_Handler");
    Admob& admob = handler.add_component<Admob>();
    admob.BANNER_adUnitId = deployment.banner_unit;
    admob.Interstitial_adUnitId1 = deployment.interstitial_unit;
    handler.add_component<ADs_Handler>();

    GameObject& manager_object = e.create_object("AdmobManager");
    AdmobManager& manager = manager_object.add_component<AdmobManager>();
    manager.isTest = e.config().get_bool("ads.is_test", false);
    AdmobOpenApp& open_app = manager_object.add_component<AdmobOpenApp>();
    open_app.set_unit_ids(deployment.app_open_unit_test, deployment.app_open_unit,
                          deployment.app_open_unit_ios);
    manager.openApp = open_app;

    e.create_object("MyAppStart").add_component<MyAppStart>();
    e.create_object("Authentication").add_component<Authentication>();
}

}  // namespace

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
    progress.duration = loading::k_wait_before_ad + loading::k_wait_after_ad;

    GameObject& start = e.create_object("startgameobj");
    start.add_component<startmygame>();
    start.set_active(false);
    e.create_object("loading").add_component<loading>().startgameobj = start;
}

}  // namespace pp
