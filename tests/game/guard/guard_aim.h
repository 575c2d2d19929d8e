#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "game/guard/SniperScope.h"

namespace pp::testing {

// Drives a guard's scope the way a finger does: hold in the middle of the screen, drag, release.
class Aim {
  public:
    Aim(Engine& engine, SniperScope& scope) : m_engine(engine), m_scope(scope) {}

    void pointer(InputEvent::Kind kind, Vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.pointer = -1;
        e.position = at;
        m_engine.input().push(e);
        m_engine.frame(1.0 / 60.0);
    }
    void hold_and_drag(Vec2 drag) {
        const Vec2 mid = m_engine.screen_size() * 0.5f;
        pointer(InputEvent::Kind::PointerDown, mid);
        pointer(InputEvent::Kind::PointerMove, mid + drag);
    }
    void release() { pointer(InputEvent::Kind::PointerUp, m_engine.input().mouse_position()); }

    // The drag in pixels that turns the scope from where it rests onto `target`.
    Vec2 drag_onto(const Vec3& target) const {
        const Vec3 d = target - m_scope.transform().position();
        const Vec3 rest = m_scope.transform().local_euler_angles();
        const float yaw = degrees(std::atan2(d.x, d.z));
        const float pitch = degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        return Vec2{wrap(yaw - wrap(rest.y)) / m_scope.Sensitivity,
                    -(pitch - wrap(rest.x)) / m_scope.Sensitivity};
    }
    // Opens the scope, aims at `target` and fires.
    void shoot(const Vec3& target) {
        hold_and_drag(drag_onto(target));
        release();
    }

  private:
    static float degrees(float r) { return r * 57.29577951308232f; }
    static float wrap(float a) { return a > 180.0f ? a - 360.0f : a; }
    Engine& m_engine;
    SniperScope& m_scope;
};

// Whether the segment from `a` to `b` passes within a body's reach (0.4 m around its axis, up to
// 1.8 m) of someone standing at `at`.
inline bool passes_body(const Vec3& a, const Vec3& b, const Vec3& at) {
    for (int i = 0; i <= 64; ++i) {
        const Vec3 p = a + (b - a) * (static_cast<float>(i) / 64.0f);
        const float dx = p.x - at.x, dz = p.z - at.z;
        if (p.y >= at.y && p.y <= at.y + 1.8f && dx * dx + dz * dz < 0.16f) {
            return true;
        }
    }
    return false;
}

// A point of the body standing at `at` that the eye at `from` sees past everyone in `others`.
inline Vec3 visible_point(const Vec3& from, const Vec3& at, const std::vector<Vec3>& others) {
    for (float y : {1.4f, 1.6f, 1.1f, 0.8f}) {
        const Vec3 t = at + Vec3{0.0f, y, 0.0f};
        bool clear = true;
        for (const Vec3& o : others) {
            clear = clear && !passes_body(from, t, o);
        }
        if (clear) {
            return t;
        }
    }
    return at + Vec3{0.0f, 1.4f, 0.0f};
}

}  // namespace pp::testing
