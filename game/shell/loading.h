#pragma once

#include "engine/core/engine.h"

namespace pp {

// Drives the boot scene: starts the ads wrapper, waits 8 s, asks for an interstitial, waits
// 0.5 s and activates the start object, whose startmygame enters the saved level.
class loading : public Component {
  public:
    Ref<GameObject> startgameobj;

    static constexpr float k_wait_before_ad = 8.0f;
    static constexpr float k_wait_after_ad = 0.5f;

  protected:
    void awake() override;
    void start() override;

  private:
    Routine loadingCor();
};

}  // namespace pp
