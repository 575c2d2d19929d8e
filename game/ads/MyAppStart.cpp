/*
 * Brings up ad mediation when the scene starts and passes later pause changes to the same service.
 * Start-up switches the callbacks on and logs the advertiser id, integration check and version
 * before it initialises the service with the key from the configuration.
 */
#include "game/ads/MyAppStart.h"

#include "services/deployment.h"
#include "services/mediation_service.h"

namespace pp {

void MyAppStart::start() {
    Engine& e = game_object().engine();
    // An id set before this runs is kept. The string is static, so a later start finds it already
    // filled.
    if (uniqueUserId.empty()) {
        uniqueUserId = DeploymentSettings::from(e.config()).unique_user_id;
    }
    MediationService& mediation = e.system<MediationService>();
    const std::string tag = k_tag;
    Debug::log(tag + "MyAppStart started");
    mediation.set_client_side_callbacks(true);
    Debug::log(tag + "mediation advertiser id: " + escape_text(mediation.advertiser_id(), 200));
    Debug::log(tag + "validating the mediation integration");
    (void)mediation.validate_integration();
    Debug::log(tag + "mediation version: " + mediation.version());
    Debug::log(tag + "initialising the mediation service");
    mediation.init(mediation_app_key(e.config()));
    dont_destroy_on_load(game_object());
}

void MyAppStart::on_application_pause(bool isPaused) {
    std::string line(k_tag);
    line += isPaused ? "app paused: True" : "app paused: False";
    Debug::log(line);
    game_object().engine().system<MediationService>().on_application_pause(isPaused);
}

}  // namespace pp
