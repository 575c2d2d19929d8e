#include "scenes/run_services.h"

#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdmobOpenApp.h"
#include "game/ads/Authentication.h"
#include "game/ads/MyAppStart.h"
#include "services/deployment.h"

namespace pp {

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

}  // namespace pp
