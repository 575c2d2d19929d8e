/*
 * Works out the canvas's uniform scale for a window and keeps the canvas in the user-interface
 * system's list while it is enabled. Enabling adds it and disabling removes it; the destructor
 * removes it if it is still listed, so the list keeps no pointer to a dead canvas.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace pp {

float Canvas::scale_factor(const Vec2& screen) const {
    if (reference_resolution.x <= 0.0f || reference_resolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    // The tighter axis decides: 540 × 1920 against 1080 × 1920 gives min(0.5, 1) = 0.5.
    return std::min(screen.x / reference_resolution.x, screen.y / reference_resolution.y);
}

Canvas::~Canvas() {
    if (m_registered) {
        if (auto* ui = game_object().engine().find_system<UiSystem>()) {
            ui->remove_canvas(*this);
        }
    }
}

void Canvas::awake() {
    static std::uint64_t made = 0;
    m_creation = ++made;
    // A scene with a user interface routes pointer events to it, headless too.
    game_object().engine().system<UiSystem>();
}

void Canvas::on_enable() {
    if (!m_registered) {
        game_object().engine().system<UiSystem>().add_canvas(*this);
        m_registered = true;
    }
}

void Canvas::on_disable() {
    if (m_registered) {
        if (auto* ui = game_object().engine().find_system<UiSystem>()) {
            ui->remove_canvas(*this);
        }
        m_registered = false;
    }
}

}  // namespace pp
