#pragma once

#include "engine/core/engine.h"

namespace pp {

// Issues the first banner and interstitial loads at start-up and forwards banner operations to
// Admob. Keeps its object across scene loads.
class ADs_Handler : public Component {
  public:
    inline static int bannerAD = 0;
    inline static Ref<ADs_Handler> instance;
    inline static int flag = 0;  // set on a banner show, an ad click and an interstitial close
    bool interstitialad = false;

    void RequestInterstitialAd1();
    void LoadBannerAd();
    void ShowBannerAD();
    void HideBannerAD();
    void DestroyBannerAD();

  protected:
    void awake() override;
    void start() override;
};

}  // namespace pp
