/*
 * Puts one ad at a time over the game and takes it away again. Showing builds a canvas with a
 * tappable body and a close button, then blocks input and freezes the engine; closing lifts both
 * and runs the caller's closed handler. The close button and the optional timer end in the same
 * close step, so the cleanup is the same either way.
 */
#include "services/ad_overlay.h"

#include "services/ad_ui.h"

namespace pp {

AdOverlay::AdOverlay(Engine& engine)
    : m_engine(engine), m_auto_close(engine.config().get_double("ads.overlay.auto_close_seconds", 0.0)) {}

bool AdOverlay::showing() const {
    return m_showing;
}

bool AdOverlay::show(const OverlayContent& content, std::function<void()> on_click,
                     std::function<void()> on_closed) {
    // On refusal both handlers are dropped unrun, so the caller must act on the false result.
    if (m_showing) {
        return false;
    }
    GameObject& root = ad_ui::canvas(m_engine, "ad_overlay", k_sort_order);
    m_engine.dont_destroy_on_load(root);
    GameObject& body =
        ad_ui::box(root, "ad_body", Vec2{0.0f}, Vec2{1.0f}, Vec2{0.0f}, Vec2{0.0f}, content.color);
    ad_ui::make_button(body, [this] {
        if (m_on_click) {
            // Called through a copy, because a click handler that closes the ad clears the member
            // while it is still running.
            auto fn = m_on_click;
            fn();
        }
    });
    ad_ui::text(body, "ad_title", content.title, 110, Vec2{0.0f, 200.0f}, Vec2{1000.0f, 200.0f});
    ad_ui::text(body, "ad_source", content.source, 44, Vec2{0.0f, 20.0f}, Vec2{1000.0f, 80.0f});
    GameObject& close_button = ad_ui::box(root, "ad_close", Vec2{1.0f}, Vec2{1.0f}, Vec2{130.0f, 130.0f},
                                          Vec2{-90.0f, -90.0f}, Color{0.9f, 0.9f, 0.9f, 1.0f});
    ad_ui::make_button(close_button, [this] { close(); });
    ad_ui::text(close_button, "ad_close_label", "X", 70, Vec2{0.0f}, Vec2{130.0f, 130.0f});

    m_root = root;
    m_showing = true;
    m_shown_at = m_engine.unscaled_time();
    m_on_click = std::move(on_click);
    m_on_closed = std::move(on_closed);
    m_engine.input().set_blocked(true);
    // Nothing of the game goes on behind an ad: no countdown, preview or opponent runs on while
    // the player cannot see it.
    m_engine.set_frozen(Engine::Hold::Overlay, true);
    return true;
}

void AdOverlay::close() {
    if (!m_showing) {
        return;
    }
    m_showing = false;
    m_engine.input().set_blocked(false);
    m_engine.set_frozen(Engine::Hold::Overlay, false);
    if (GameObject* root = m_root.get()) {
        root->set_active(false);
        m_engine.destroy(*root);
    }
    m_root.reset();
    m_on_click = nullptr;
    // Moved out and called last, when the overlay is idle again, so the handler can show the next
    // ad at once.
    auto closed = std::move(m_on_closed);
    m_on_closed = nullptr;
    if (closed) {
        closed();
    }
}

void AdOverlay::frame_update(float /*dt*/) {
    // With 5 seconds set and an ad shown at 12.0, the first frame at 17.0 or later closes it; zero
    // turns the timer off.
    if (m_showing && m_auto_close > 0.0 && m_engine.unscaled_time() - m_shown_at + 1e-9 >= m_auto_close) {
        close();
    }
}

}  // namespace pp
