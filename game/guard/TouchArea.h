#pragma once

#include "engine/ui/pointer_area.h"

namespace pp {

// A screen area that turns a drag into this frame's pointer movement in pixels.
class TouchArea : public PointerArea {
  public:
    Vec2 touchDist{0.0f};
    // When set, the drag is measured in pixels of a screen this many pixels tall, so a drag over
    // the same share of any screen turns the scope as far.
    float reference_height = 0.0f;
    Vec2 pointerOld{0.0f};
    bool pressed = false;

    void pointer_down(int pointer_id, Vec2 position) override;
    void pointer_up(int pointer_id, Vec2 position) override;

  protected:
    void update() override;
    int pointerId = 0;
};

}  // namespace pp
