/*
 * Reloads the running scene or goes on to TargetScene, asking for an interstitial ad after either
 * load request. Both ways give up while a load is already pending.
 */
#include "game/guard/SceneManagment.h"

#include <algorithm>

#include "engine/storage/settings.h"
#include "game/ads/Admob.h"
#include "game/guard/GuardDay.h"

namespace pp {

namespace {
void request_interstitial() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Show_InterstitialAd1();
    }
}
}  // namespace

void SceneManagment::ReloadScene() {
    Engine& e = game_object().engine();
    // A second tap before the load happens must not load (or count a day) twice.
    if (e.scene_load_pending()) {
        return;
    }
    e.load_scene(e.active_scene_index());
    request_interstitial();
}

void SceneManagment::NextScene() {
    Engine& e = game_object().engine();
    if (e.scene_load_pending()) {
        return;
    }
    if (Gameplay3) {
        // The stored day stops at k_last_day, so finishing the last day again leaves the number
        // where it is.
        Settings::set_int("Day", std::min(GuardDay::stored_day() + 1, GuardDay::k_last_day));
    }
    if (!e.load_scene(TargetScene)) {
        Debug::log_error("no scene named \"" + TargetScene + "\"");
    }
    request_interstitial();
}

}  // namespace pp
