#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// Calls its bound operation when tapped: a pointer goes down and comes up over it. While pressed
// its image is drawn with `pressed_tint`; while not interactable, with `disabled_tint`.
class Button : public Component {
  public:
    std::function<void()> on_click;
    bool interactable = true;
    Color pressed_tint{0.72f, 0.72f, 0.72f, 1.0f};
    Color disabled_tint{0.6f, 0.6f, 0.6f, 0.55f};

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
    friend class UiSystem;
    bool m_pressed = false;
    // Two taps within one frame are one tap: nobody taps twice in 16 ms, and a level-flow
    // operation run twice would skip a level or spend two tries.
    std::uint64_t m_click_frame = ~std::uint64_t{0};
};

}  // namespace pp
