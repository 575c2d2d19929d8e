#pragma once

#include <functional>
#include <utility>

#include "engine/core/component.h"

namespace pp {

// Calls its bound operation when tapped (pointer down and up over it).
class Button : public Component {
  public:
    std::function<void()> on_click;
    bool interactable = true;

    void click() {
        if (interactable && is_active_and_enabled() && on_click) {
            // The operation may destroy this button's scene; keep a copy while it runs.
            auto fn = on_click;
            fn();
        }
    }
    bool pressed_look() const { return m_pressed; }
    void set_pressed_look(bool pressed) { m_pressed = pressed; }

  private:
    bool m_pressed = false;
};

}  // namespace pp
