/*
 * Start chooses the unit, subscribes to app state and requests an ad; the load callback stores the
 * ad with its arrival time; a return to the foreground shows it if it is fresh and none is
 * showing. Closing the ad clears the showing flag and requests the next. Callbacks that need the
 * component hold a Ref and test it, since they can run after it is destroyed.
 */
#include "game/ads/AdmobOpenApp.h"

#include "game/ads/AdmobManager.h"
#include "services/utc_clock.h"

namespace pp {

namespace {
std::string paid_text(const AdValue& v) {
    return "App open ad paid " + std::to_string(v.value) + " " + v.currency_code + ".";
}
}  // namespace

// Must run before start, which copies the chosen id into Ad_Unit; ids set later do not reach the
// loads.
void AdmobOpenApp::set_unit_ids(std::string test_unit, std::string android_unit, std::string ios_unit) {
    _idtest = std::move(test_unit);
    AD_UNIT_ID_Android = std::move(android_unit);
    AD_UNIT_ID_IOS = std::move(ios_unit);
}

void AdmobOpenApp::start() {
    const AdmobManager* manager = AdmobManager::instance.get();
    // Without a manager the Android unit is used, as if isTest were false.
    Ad_Unit = manager && manager->isTest ? _idtest : AD_UNIT_ID_Android;
    Ref<AdmobOpenApp> self = this;
    m_subscription = game_object().engine().system<AdNetwork>().subscribe_app_state([self](AppState state) {
        if (AdmobOpenApp* me = self.get()) {
            me->OnAppStateChanged(state);
        }
    });
    AppopenLoadad();
}

void AdmobOpenApp::on_destroy() {
    // The id kept from start ends the subscription; if no network is found, there is nothing to
    // end.
    if (auto* network = game_object().engine().find_system<AdNetwork>()) {
        network->unsubscribe_app_state(m_subscription);
    }
}

void AdmobOpenApp::AppopenLoadad() {
    AdRequest request;
    Ref<AdmobOpenApp> self = this;
    AppOpenAd::load(Ad_Unit, ScreenOrientation::Portrait, request,
                    [self](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
                        if (error) {
                            return;
                        }
                        AdmobOpenApp* me = self.get();
                        // An answer without an ad is a failed load too: there is nothing to show.
                        if (!me || !loaded) {
                            // An ad that arrives after the component is gone has no owner, so it
                            // is destroyed here.
                            if (loaded) {
                                loaded->destroy();
                            }
                            return;
                        }
                        if (me->ad && me->ad != loaded) {
                            me->ad->destroy();
                        }
                        me->ad = loaded;
                        me->RegisterEventHandlers(loaded);
                        // Age counts from the answer, not from the request.
                        me->loadTime = me->game_object().engine().system<UtcClock>().now();
                    });
}

void AdmobOpenApp::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& loaded) {
    Ref<AdmobOpenApp> self = this;
    loaded->on_paid += [](const AdValue& value) { Debug::log(paid_text(value)); };
    loaded->on_impression_recorded += [] { Debug::log("App open ad recorded an impression."); };
    loaded->on_clicked += [] { Debug::log("App open ad was clicked."); };
    loaded->on_full_screen_content_opened += [] { Debug::log("App open ad full screen content opened."); };
    loaded->on_full_screen_content_closed += [self] {
        if (AdmobOpenApp* me = self.get()) {
            me->isShowingAd = false;
            me->AppopenLoadad();
        }
        Debug::log("App open ad full screen content closed.");
    };
    // If the flag stayed set after a failed opening, ShowAdIfAvailable would refuse later
    // showings.
    loaded->on_full_screen_content_failed += [self](const AdError& error) {
        if (AdmobOpenApp* me = self.get()) {
            me->isShowingAd = false;
        }
        Debug::log_error("App open ad failed to open full screen content with error : " + error.to_string());
    };
}

bool AdmobOpenApp::IsAdAvailable() const {
    if (!ad) {
        return false;
    }
    // The age is taken in fractional hours: an ad loaded 3 hours 30 minutes ago gives 3.5 and is
    // available, while one at exactly 4.0 is not.
    const auto age = game_object().engine().system<UtcClock>().now() - loadTime;
    return std::chrono::duration<double, std::ratio<3600>>(age).count() < 4.0;
}

void AdmobOpenApp::OnAppStateChanged(AppState state) {
    Debug::log(std::string("App State is ") + app_state_name(state));
    if (state == AppState::Foreground) {
        ShowAdIfAvailable();
    }
}

void AdmobOpenApp::ShowAdIfAvailable() {
    if (IsAdAvailable() && !isShowingAd) {
        // Raised while the ad is up, so a second return to the foreground does not show it twice.
        isShowingAd = true;
        ad->show();
    }
}

void AdmobOpenApp::Delay() {
    ShowAdIfAvailable();
}

}  // namespace pp
