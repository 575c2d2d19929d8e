#pragma once

#include "engine/core/engine.h"

namespace pp {

class AdmobOpenApp;

// Starts the ad network once per run and carries the ad flags. A second manager destroys its
// own object at creation.
class AdmobManager : public Component {
  public:
    inline static Ref<AdmobManager> instance;
    bool isTest = false;  // picks the test unit of the app-open ad
    Ref<AdmobOpenApp> openApp;
    bool interstitialad = false;  // an interstitial was requested

  protected:
    void awake() override;
    void start() override;
};

}  // namespace pp
