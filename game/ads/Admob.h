#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "services/ad_network.h"

namespace pp {

// The one object that talks to the ad network for the bottom banner and the interstitial, and
// answers the game's interstitial request, trying the ads wrapper, then the ad network, then the
// mediation service. Every ad event is written to the log.
class Admob : public Component {
  public:
    inline static Ref<Admob> instance;
    std::string BANNER_adUnitId;
    std::shared_ptr<BannerView> _bannerView;
    std::string Interstitial_adUnitId1;
    std::shared_ptr<InterstitialAd> _interstitialAd1;

    // Shows the first interstitial that is ready and returns at once; nothing waits for it.
    void Show_InterstitialAd1();
    void Load_Interstitial_Ad1();
    void Load_BannerAd();
    void Show_BannerAd();
    void Hide_BannerAd();
    void Destroy_BannerAd();
    void CreateBannerView();
    void Destroy_InterstitialAd1();
    void LogResponse_BannerInfo();
    void LogResponse_InterstitialAdInfo1();

  protected:
    void awake() override;
    void start() override;

  private:
    void ListenTo_BannerAdEvents();
    void RegisterEvent_InterstitialAdHandlers1(const std::shared_ptr<InterstitialAd>& ad);
};

}  // namespace pp
