/*
 * Awake claims the static instance and keeps its object across scene loads; start then clears the
 * interstitial flag and initialises the ad network.
 */
#include "game/ads/AdmobManager.h"

#include "services/ad_network.h"

namespace pp {

void AdmobManager::awake() {
    if (instance && instance.get() != this) {
        destroy(game_object());
        return;
    }
    instance = this;
    dont_destroy_on_load(game_object());
}

void AdmobManager::start() {
    interstitialad = false;
    game_object().engine().system<AdNetwork>().initialize([](const InitializationStatus&) {});
}

}  // namespace pp
