#pragma once

#include <functional>
#include <utility>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// A screen area that reports a pointer going down on it and that pointer coming up again.
// The up event goes to the area that took the down, wherever the pointer is by then, so an area
// never stays held after a finger slid off it. Pointer ids are -1 for the mouse and 0, 1, 2 ...
// for fingers; positions are pixels from the bottom left.
class PointerArea : public Component {
  public:
    std::function<void(int pointer_id, Vec2 position)> on_pointer_down;
    std::function<void(int pointer_id, Vec2 position)> on_pointer_up;

    bool held() const { return m_held; }
    int held_pointer() const { return m_pointer; }

    // Called by the user interface; derived areas may override and call the base.
    virtual void pointer_down(int pointer_id, Vec2 position) {
        m_held = true;
        m_pointer = pointer_id;
        if (on_pointer_down) {
            auto fn = on_pointer_down;
            fn(pointer_id, position);
        }
    }
    virtual void pointer_up(int pointer_id, Vec2 position) {
        m_held = false;
        if (on_pointer_up) {
            auto fn = on_pointer_up;
            fn(pointer_id, position);
        }
    }

  private:
    bool m_held = false;
    int m_pointer = 0;
};

}  // namespace pp
