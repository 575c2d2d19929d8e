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
    return std::min(screen.x / reference_resolution.x, screen.y / reference_resolution.y);
}

void Canvas::awake() {
    // A scene with a user interface routes pointer events to it, headless too.
    game_object().engine().system<UiSystem>();
}

}  // namespace pp
