#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// The on-screen joystick: horizontal and vertical values in [-1, 1], 0 when released. A drag on
// the stick, the keyboard (on a desktop) or an input script drives it. With a rect transform
// under a canvas it is drawn as a base with a knob that follows the value.
class Joystick : public Component {
  public:
    Color base_color{1.0f, 1.0f, 1.0f, 0.28f};
    Color knob_color{1.0f, 1.0f, 1.0f, 0.85f};
    // The knob's diameter as a fraction of the stick's smaller side.
    float knob_size = 0.45f;
    // Knob travel at full deflection, as a fraction of the stick's radius.
    float handle_range = 1.0f;
    // A drag this close to the centre (a fraction of the radius) reads as 0: a resting thumb or a
    // tap on the stick is not a step. Keys and scripts set exact values and skip it.
    float dead_zone = 0.15f;

    float horizontal() const;
    float vertical() const;
    Vec2 value() const { return {horizontal(), vertical()}; }
    // Set by the user interface while a pointer drags the knob; zero on release. The value is
    // kept within the unit circle, so a diagonal is no faster than a straight push.
    void set_drag_value(const Vec2& v);
    bool dragging() const { return m_dragging; }
    int drag_pointer() const { return m_pointer; }
    void begin_drag(int pointer) {
        m_pointer = pointer;
        m_dragging = true;
        m_drag = Vec2{0.0f};
    }
    void release() {
        m_drag = Vec2{0.0f};
        m_dragging = false;
    }

  protected:
    // A hidden stick lets go, so the game never sees a deflection nobody holds.
    void on_disable() override { release(); }

  private:
    Vec2 m_drag{0.0f};
    bool m_dragging = false;
    int m_pointer = 0;
};

}  // namespace pp
