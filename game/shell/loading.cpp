/*
 * Runs the boot sequence as one coroutine, with the ads wrapper initialised in awake before start
 * launches it.
 */
#include "game/shell/loading.h"

#include "game/ads/Admob.h"
#include "services/ads_wrapper.h"

namespace pp {

void loading::awake() {
    game_object().engine().system<AdsWrapper>().initialize();
}

void loading::start() {
    start_coroutine(loadingCor());
}

Routine loading::loadingCor() {
    co_await wait_seconds(k_wait_before_ad);
    if (Admob* admob = Admob::instance.get()) {
        admob->Show_InterstitialAd1();
    }
    // This wait runs with or without an ad, so both cases take 8.5 s in total.
    co_await wait_seconds(k_wait_after_ad);
    if (GameObject* start = startgameobj.get()) {
        start->set_active(true);
    }
}

}  // namespace pp
