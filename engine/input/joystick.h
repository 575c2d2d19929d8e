#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// The on-screen joystick: horizontal and vertical values in [-1, 1], 0 when released. A drag on
// the stick, the keyboard (on a desktop) or an input script drives it.
class Joystick : public Component {
  public:
    float horizontal() const;
    float vertical() const;
    Vec2 value() const { return {horizontal(), vertical()}; }
    // Set by the user interface while a pointer drags the knob; zero on release.
    void set_drag_value(const Vec2& v);
    bool dragging() const { return m_dragging; }
    void release() {
        m_drag = Vec2{0.0f};
        m_dragging = false;
    }

  private:
    Vec2 m_drag{0.0f};
    bool m_dragging = false;
};

}  // namespace pp
