/*
 * Hands the wrapper's work to one InterstitialSource, without fill unless the config grants it;
 * initialize() starts it and each frame updates it.
 */
#include "services/ads_wrapper.h"

namespace pp {

AdsWrapper::AdsWrapper(Engine& engine)
    : m_source(engine, "ads.wrapper", false,
               OverlayContent{"Advertisement", "interstitial served by the ads wrapper (tap X to close)",
                              Color{0.3f, 0.12f, 0.12f, 1.0f}}) {}

void AdsWrapper::initialize() {
    m_source.start();
}

void AdsWrapper::frame_update(float /*dt*/) {
    m_source.update();
}

}  // namespace pp
