#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/vec.h"

namespace pp {

// What a full-screen ad shows.
struct OverlayContent {
    std::string title;   // the big line ("Advertisement")
    std::string source;  // who serves it, in small print
    Color color{0.1f, 0.1f, 0.15f, 1.0f};
};

// The one full-screen ad on screen, shared by every stand-in that shows one (interstitials and
// app-open ads). It draws on top of everything, takes the input until its close button
// ("ad_close") is tapped, holds the world still meanwhile, and survives scene loads. Tapping the ad itself
// ("ad_body") counts as a click.
class AdOverlay : public EngineSystem {
  public:
    static constexpr int k_sort_order = 1000;

    explicit AdOverlay(Engine& engine);
    static AdOverlay& current() { return Engine::current().system<AdOverlay>(); }
    int order() const override { return 40; }

    bool showing() const;
    // Shows an ad; false (and nothing shown) while another one is on screen.
    [[nodiscard]] bool show(const OverlayContent& content, std::function<void()> on_click,
                            std::function<void()> on_closed);
    // Closes the ad on screen, as its close button does.
    void close();
    // Seconds after which an ad closes by itself; 0 waits for the close button (the default,
    // setting "ads.overlay.auto_close_seconds").
    void set_auto_close(double seconds) { m_auto_close = seconds; }

    void frame_update(float dt) override;
    // Outside services keep their own clock through a player's pause.
    bool runs_while_frozen() const override { return true; }

  private:
    Engine& m_engine;
    Ref<GameObject> m_root;
    bool m_showing = false;
    double m_shown_at = 0.0;
    double m_auto_close = 0.0;
    std::function<void()> m_on_click;
    std::function<void()> m_on_closed;
};

}  // namespace pp
