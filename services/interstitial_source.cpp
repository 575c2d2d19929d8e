/*
 * Keeps one interstitial in a cycle of waiting, loaded and shown. start() sets the first due time,
 * update() turns it into a loaded ad, and show() hands that to the shared AdOverlay, whose closing
 * callback schedules the next load.
 */
#include "services/interstitial_source.h"

namespace pp {

InterstitialSource::InterstitialSource(Engine& engine, std::string prefix, bool default_fill,
                                       OverlayContent content)
    : m_engine(engine),
      m_prefix(std::move(prefix)),
      m_default_fill(default_fill),
      m_content(std::move(content)) {}

void InterstitialSource::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    schedule_load();
}

void InterstitialSource::schedule_load() {
    m_loaded = false;
    m_load_due = m_engine.unscaled_time() + m_engine.config().get_double(m_prefix + ".load_delay", 3.0);
}

bool InterstitialSource::ready() const {
    if (!m_loaded) {
        return false;
    }
    if (const AdOverlay* overlay = m_engine.find_system<AdOverlay>(); overlay && overlay->showing()) {
        return false;
    }
    const double cap = m_engine.config().get_double(m_prefix + ".cap_seconds", 0.0);
    // The cap counts from the moment of showing, not closing: with a cap of 30, an ad shown at 100
    // s allows the next from 130 s.
    return !(m_last_shown && m_engine.unscaled_time() - *m_last_shown + 1e-9 < cap);
}

bool InterstitialSource::show() {
    if (!ready()) {
        return false;
    }
    // The callback holds `this`, so the source must outlive the ad on screen.
    if (!m_engine.system<AdOverlay>().show(
            m_content, [] {}, [this] { schedule_load(); })) {
        return false;
    }
    m_loaded = false;
    m_last_shown = m_engine.unscaled_time();
    ++m_shows;
    return true;
}

void InterstitialSource::update() {
    if (m_load_due && m_engine.unscaled_time() + 1e-9 >= *m_load_due) {
        m_load_due.reset();
        // Without fill the source stays empty, since only start() and a closed ad schedule a load.
        m_loaded = m_engine.config().get_bool(m_prefix + ".fill", m_default_fill);
    }
}

}  // namespace pp
