#pragma once

#include "engine/core/engine.h"
#include "services/interstitial_source.h"

namespace pp {

// The ads wrapper package, as an in-process stand-in: once initialised it keeps an interstitial
// of its own ready when the deployment gives it fill ("ads.wrapper.fill", off by default; also
// "ads.wrapper.load_delay", "ads.wrapper.cap_seconds").
class AdsWrapper : public EngineSystem {
  public:
    explicit AdsWrapper(Engine& engine);
    static AdsWrapper& current() { return Engine::current().system<AdsWrapper>(); }
    int order() const override { return 31; }

    void initialize();
    bool initialized() const { return m_source.started(); }
    bool is_interstitial_available() const { return m_source.ready(); }
    // Shows the wrapper's interstitial if one is available (nothing is reported back).
    void show_interstitial() { m_source.show(); }
    int shows() const { return m_source.shows(); }

    void frame_update(float dt) override;
    // Outside services keep their own clock through a player's pause.
    bool runs_while_frozen() const override { return true; }

  private:
    InterstitialSource m_source;
};

}  // namespace pp
