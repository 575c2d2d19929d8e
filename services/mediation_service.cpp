/*
 * Starts an interstitial source a short delay after a keyed init: init books the due time, the
 * frame update that reaches it starts the source, and earlier show requests are dropped.
 */
#include "services/mediation_service.h"

namespace pp {

MediationService::MediationService(Engine& engine)
    : m_engine(engine),
      m_source(
          engine, "mediation", true,
          OverlayContent{"Advertisement", "interstitial served by the mediation service (tap X to close)",
                         Color{0.12f, 0.28f, 0.14f, 1.0f}}) {}

std::string MediationService::advertiser_id() const {
    return m_engine.config().get_string("mediation.advertiser_id", "00000000-0000-0000-0000-000000000000");
}

bool MediationService::validate_integration() {
    ++m_validations;
    return true;
}

void MediationService::init(const std::string& app_key) {
    if (m_init_requested) {
        return;
    }
    // Returns before m_init_requested is set, so a later call with a key still takes effect.
    if (app_key.empty()) {
        // A deployment without a mediation network is a choice, not a fault: said once, quietly.
        if (!m_keyless_reported) {
            m_keyless_reported = true;
            m_engine.log().info(
                "mediation service: started without an application key, so it serves no interstitials");
        }
        return;
    }
    m_init_requested = true;
    // A request at 10.0 s with the default delay falls due at 10.5 s.
    m_init_due = m_engine.unscaled_time() + m_engine.config().get_double("mediation.init_delay", 0.5);
}

void MediationService::show_interstitial() {
    if (m_initialized) {
        m_source.show();
    }
}

void MediationService::frame_update(float /*dt*/) {
    // The 1e-9 slack keeps a tiny rounding error in the clock from delaying the start by a frame.
    if (m_init_requested && !m_initialized && m_engine.unscaled_time() + 1e-9 >= m_init_due) {
        m_initialized = true;
        m_source.start();
    }
    m_source.update();
}

}  // namespace pp
