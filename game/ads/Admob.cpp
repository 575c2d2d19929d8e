/*
 * Holds at most one banner view and one interstitial, and destroys the old one before storing
 * another. A banner load creates the view on demand and attaches its handlers before the request
 * goes out. An interstitial load is answered through a callback, which stores the ad and attaches
 * its handlers; closing the shown ad requests the next. Clicks and the closing of an interstitial
 * also raise the shared flag in ADs_Handler.
 */
#include "game/ads/Admob.h"

#include "game/ads/ADs_Handler.h"
#include "game/ads/AdmobManager.h"
#include "services/ads_wrapper.h"
#include "services/mediation_service.h"

namespace pp {

namespace {
// Missing response info gives an empty string, so the log line ends after its label.
std::string response_text(const std::optional<ResponseInfo>& info) {
    return info ? info->to_string() : "";
}
std::string paid_text(const char* what, const AdValue& v) {
    return std::string(what) + " paid " + std::to_string(v.value) + " " + v.currency_code + ".";
}
}  // namespace

void Admob::awake() {
    instance = this;
}

void Admob::start() {
    AdNetwork& network = game_object().engine().system<AdNetwork>();
    // Set before initialising, so every callback below runs between frames like the rest of the game.
    network.set_raise_events_on_main_thread(true);
    network.initialize([](const InitializationStatus&) {});
}

// --- banner ---------------------------------------------------------------------------------------

void Admob::CreateBannerView() {
    Debug::log("Creating banner view.");
    // Assigning over the pointer would drop this reference without calling destroy on the old
    // view.
    if (_bannerView) {
        Destroy_BannerAd();
    }
    const AdSize size = AdSize::anchored_adaptive_for_current_orientation(AdSize::k_full_width);
    _bannerView = BannerView::create(BANNER_adUnitId, size, AdPosition::Bottom);
    // Attached once per view: doing it on each load would add the handlers again and log an event
    // several times.
    ListenTo_BannerAdEvents();
    Debug::log("Banner view created.");
}

void Admob::Load_BannerAd() {
    // The first load, or the first after a destroy, makes the view; later loads reuse it with its
    // handlers.
    if (!_bannerView) {
        CreateBannerView();
    }
    AdRequest request;
    request.extras["collapsible"] = "bottom";
    Debug::log("Loading banner ad.");
    _bannerView->load_ad(request);
}

void Admob::Show_BannerAd() {
    if (_bannerView) {
        Debug::log("Showing banner view.");
        _bannerView->show();
    }
}

void Admob::Hide_BannerAd() {
    if (_bannerView) {
        Debug::log("Hiding banner view.");
        _bannerView->hide();
    }
}

void Admob::Destroy_BannerAd() {
    if (_bannerView) {
        Debug::log("Destroying banner view.");
        _bannerView->destroy();
        _bannerView.reset();
    }
}

void Admob::LogResponse_BannerInfo() {
    if (_bannerView && _bannerView->response_info()) {
        Debug::log(_bannerView->response_info()->to_string());
    }
}

void Admob::ListenTo_BannerAdEvents() {
    BannerView& view = *_bannerView;
    // The view stores this handler, so capturing a shared pointer would make the view keep itself
    // alive. The weak one fails to lock once the view is gone, and the response is then logged as
    // empty.
    std::weak_ptr<BannerView> weak = _bannerView;
    view.on_banner_ad_loaded += [weak] {
        const auto banner = weak.lock();
        Debug::log("Banner view loaded an ad with response : " +
                   (banner ? response_text(banner->response_info()) : std::string()));
    };
    view.on_banner_ad_load_failed += [](const AdError& error) {
        Debug::log_error("Banner view failed to load an ad with error : " + error.to_string());
    };
    view.on_ad_paid += [](const AdValue& value) { Debug::log(paid_text("Banner view", value)); };
    view.on_ad_impression_recorded += [] { Debug::log("Banner view recorded an impression."); };
    view.on_ad_clicked += [] {
        ADs_Handler::flag = 1;
        Debug::log("Banner view was clicked.");
    };
    view.on_ad_full_screen_content_opened += [] { Debug::log("Banner view full screen content opened."); };
    view.on_ad_full_screen_content_closed += [] { Debug::log("Banner view full screen content closed."); };
}

// --- interstitial ---------------------------------------------------------------------------------

void Admob::Load_Interstitial_Ad1() {
    // The stored ad is released before the request, so until the answer comes there is no ad of
    // this kind to show. A load still in flight is not cancelled; the callback deals with its
    // answer.
    if (_interstitialAd1) {
        Destroy_InterstitialAd1();
    }
    Debug::log("Loading interstitial ad.1");
    AdRequest request;
    // The callback keeps a reference it can test, because the component may be destroyed before
    // the answer comes.
    Ref<Admob> self = this;
    InterstitialAd::load(
        Interstitial_adUnitId1, request,
        [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            if (error) {
                Debug::log_error("Interstitial ad failed to load an ad with error : " + error->to_string());
                return;
            }
            if (!ad) {
                Debug::log_error(
                    "Unexpected error: Interstitial load event fired with null ad and null error.");
                return;
            }
            Debug::log("Interstitial ad loaded with response : " + response_text(ad->response_info()));
            Admob* admob = self.get();
            if (!admob) {
                ad->destroy();  // nobody is left to show it
                return;
            }
            // An earlier load that answered first is released before it is replaced.
            if (admob->_interstitialAd1 && admob->_interstitialAd1 != ad) {
                admob->Destroy_InterstitialAd1();
            }
            admob->_interstitialAd1 = ad;
            admob->RegisterEvent_InterstitialAdHandlers1(ad);
        });
}

void Admob::Destroy_InterstitialAd1() {
    if (_interstitialAd1) {
        Debug::log("Destroying interstitial ad.");
        _interstitialAd1->destroy();
        _interstitialAd1.reset();
    }
}

void Admob::LogResponse_InterstitialAdInfo1() {
    if (_interstitialAd1) {
        Debug::log(response_text(_interstitialAd1->response_info()));
    }
}

void Admob::RegisterEvent_InterstitialAdHandlers1(const std::shared_ptr<InterstitialAd>& ad) {
    Ref<Admob> self = this;
    ad->on_paid += [](const AdValue& value) { Debug::log(paid_text("Interstitial ad", value)); };
    ad->on_impression_recorded += [] { Debug::log("Interstitial ad recorded an impression."); };
    ad->on_clicked += [] {
        ADs_Handler::flag = 1;
        Debug::log("Interstitial ad was clicked.");
    };
    ad->on_full_screen_content_opened += [] { Debug::log("Interstitial ad full screen content opened."); };
    // Reloading destroys the ad that has just closed and requests its successor. The flag is
    // raised even if the component is gone by then.
    ad->on_full_screen_content_closed += [self] {
        ADs_Handler::flag = 1;
        if (Admob* admob = self.get()) {
            admob->Load_Interstitial_Ad1();
        }
        Debug::log("Interstitial ad full screen content closed.");
    };
    ad->on_full_screen_content_failed += [](const AdError& error) {
        Debug::log_error("Interstitial ad failed to open full screen content with error : " +
                         error.to_string());
    };
}

// The manager's flag is set before a source is tried, so it records the request and not a showing.
// Each return ends the search: with the wrapper empty and a stored ad that can be shown, the
// mediation service is not asked. If no source is ready, nothing is shown and the caller is not
// told.
void Admob::Show_InterstitialAd1() {
    if (AdmobManager* manager = AdmobManager::instance.get()) {
        manager->interstitialad = true;
    }
    Engine& e = game_object().engine();
    AdsWrapper& wrapper = e.system<AdsWrapper>();
    if (wrapper.is_interstitial_available()) {
        wrapper.show_interstitial();
        return;
    }
    if (_interstitialAd1 && _interstitialAd1->can_show_ad()) {
        Debug::log("Showing interstitial ad.");
        _interstitialAd1->show();
        return;
    }
    MediationService& mediation = e.system<MediationService>();
    if (mediation.is_interstitial_ready()) {
        mediation.show_interstitial();
    }
}

}  // namespace pp
