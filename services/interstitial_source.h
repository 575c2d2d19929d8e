#pragma once

#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "services/ad_overlay.h"

namespace pp {

// An interstitial that an outside service keeps loaded by itself (the ads wrapper and the
// mediation service): once started it loads after a delay, and loads the next one when the shown
// one closes. Config under `prefix`: fill (bool), load_delay (s), cap_seconds (0: no cap).
class InterstitialSource {
  public:
    InterstitialSource(Engine& engine, std::string prefix, bool default_fill, OverlayContent content);

    // Begins keeping an interstitial loaded (again a no-op once started).
    void start();
    bool started() const { return m_started; }
    // Loaded, not capped, and no other full-screen ad on screen.
    bool ready() const;
    // Shows the loaded interstitial; false if it was not ready.
    bool show();
    int shows() const { return m_shows; }
    void update();

  private:
    void schedule_load();

    Engine& m_engine;
    std::string m_prefix;
    bool m_default_fill;
    OverlayContent m_content;
    bool m_started = false;
    bool m_loaded = false;
    std::optional<double> m_load_due;
    std::optional<double> m_last_shown;
    int m_shows = 0;
};

}  // namespace pp
