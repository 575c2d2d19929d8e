/*
 * Passes banner and interstitial calls on to Admob through its static instance, and makes no ad
 * call while that reference is empty. The two start-up loads therefore need Admob to have awoken
 * first, since nothing here repeats them.
 */
#include "game/ads/ADs_Handler.h"

#include "game/ads/Admob.h"

namespace pp {

void ADs_Handler::awake() {
    instance = this;
}

void ADs_Handler::start() {
    dont_destroy_on_load(game_object());
    RequestInterstitialAd1();
    LoadBannerAd();
}

void ADs_Handler::RequestInterstitialAd1() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Load_Interstitial_Ad1();
    }
}

void ADs_Handler::LoadBannerAd() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Load_BannerAd();
    }
}

void ADs_Handler::ShowBannerAD() {
    // Raised even when there is no Admob to show a banner.
    flag = 1;
    if (Admob* admob = Admob::instance.get()) {
        admob->Show_BannerAd();
    }
}

void ADs_Handler::HideBannerAD() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Hide_BannerAd();
    }
}

void ADs_Handler::DestroyBannerAD() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Destroy_BannerAd();
    }
}

}  // namespace pp
