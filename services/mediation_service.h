#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "services/interstitial_source.h"

namespace pp {

// The ad mediation service, as an in-process stand-in. Initialised with the application key, it
// keeps an interstitial ready ("mediation.fill", on by default; "mediation.load_delay",
// "mediation.init_delay", "mediation.cap_seconds") and follows the app's pause state. The key is
// held only to check that one was given; it is never logged or shown.
class MediationService : public EngineSystem {
  public:
    explicit MediationService(Engine& engine);
    static MediationService& current() { return Engine::current().system<MediationService>(); }
    int order() const override { return 32; }

    void set_client_side_callbacks(bool on) { m_client_side_callbacks = on; }
    bool client_side_callbacks() const { return m_client_side_callbacks; }
    std::string advertiser_id() const;
    // Checks that every adapter the deployment needs is present; the stand-in has them all.
    bool validate_integration();
    int validations() const { return m_validations; }
    std::string version() const { return "pp-mediation 1.0 (stand-in)"; }
    void init(const std::string& app_key);
    bool initialized() const { return m_initialized; }
    bool is_interstitial_ready() const { return m_initialized && m_source.ready(); }
    void show_interstitial();
    int shows() const { return m_source.shows(); }
    // The app's pause state as reported to the service, in order.
    void on_application_pause(bool paused) { m_pause_reports.push_back(paused); }
    const std::vector<bool>& pause_reports() const { return m_pause_reports; }

    void frame_update(float dt) override;
    // Outside services keep their own clock through a player's pause.
    bool runs_while_frozen() const override { return true; }

  private:
    Engine& m_engine;
    InterstitialSource m_source;
    bool m_client_side_callbacks = false;
    bool m_initialized = false;
    bool m_init_requested = false;
    bool m_keyless_reported = false;
    double m_init_due = 0.0;
    int m_validations = 0;
    std::vector<bool> m_pause_reports;
};

}  // namespace pp
