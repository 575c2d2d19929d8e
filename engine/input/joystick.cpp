/*
 * Resolves the stick's value: a drag in progress wins over the input model's stick, and blocked
 * input reads as 0 before either is consulted.
 */
#include "engine/input/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace pp {

void Joystick::set_drag_value(const Vec2& v) {
    Vec2 d{std::isnan(v.x) ? 0.0f : v.x, std::isnan(v.y) ? 0.0f : v.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A drag of (3, 4) becomes (0.6, 0.8), while (0.1, 0.1), about 0.14 long, falls inside the
    // default dead zone.
    if (len > 1.0f) {
        d /= len;
    } else if (len < dead_zone) {
        d = Vec2{0.0f};
    }
    m_drag = Vec2{std::clamp(d.x, -1.0f, 1.0f), std::clamp(d.y, -1.0f, 1.0f)};
    // Set even for a zeroed value, so a resting thumb still overrides keys.
    m_dragging = true;
}

float Joystick::horizontal() const {
    const Input& in = game_object().engine().input();
    // An overlay that takes the input also takes the stick, even mid-drag.
    if (in.blocked()) {
        return 0.0f;
    }
    return m_dragging ? m_drag.x : in.stick().x;
}

float Joystick::vertical() const {
    const Input& in = game_object().engine().input();
    if (in.blocked()) {
        return 0.0f;
    }
    return m_dragging ? m_drag.y : in.stick().y;
}

}  // namespace pp
