#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace pp {

void Joystick::set_drag_value(const Vec2& v) {
    m_drag = Vec2{std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
    m_dragging = true;
}

float Joystick::horizontal() const {
    if (m_dragging) {
        return m_drag.x;
    }
    return game_object().engine().input().stick().x;
}

float Joystick::vertical() const {
    if (m_dragging) {
        return m_drag.y;
    }
    return game_object().engine().input().stick().y;
}

}  // namespace pp
