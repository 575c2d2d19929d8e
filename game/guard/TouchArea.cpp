/*
 * Follows the pointer that went down on the area and leaves its movement since the previous update
 * in touchDist. A press sets the starting point, so the first update measures from there, and
 * after the lift touchDist goes back to zero.
 */
#include "game/guard/TouchArea.h"

#include "engine/core/engine.h"

namespace pp {

void TouchArea::pointer_down(int pointer_id, Vec2 position) {
    PointerArea::pointer_down(pointer_id, position);
    pressed = true;
    pointerId = pointer_id;
    pointerOld = position;
}

void TouchArea::pointer_up(int pointer_id, Vec2 position) {
    PointerArea::pointer_up(pointer_id, position);
    pressed = false;
}

void TouchArea::update() {
    if (!pressed) {
        touchDist = Vec2{0.0f};
        return;
    }
    const Input& input = game_object().engine().input();
    // A mouse (id -1) or a finger that is gone follows the mouse position.
    const Vec2 p = pointerId >= 0 && pointerId < input.touch_count() ? input.touch(pointerId).position
                                                                     : input.mouse_position();
    touchDist = p - pointerOld;
    pointerOld = p;
    const float height = game_object().engine().screen_size().y;
    if (reference_height > 0.0f && height > 0.0f) {
        // With a reference of 1080 on a screen 2160 tall, 100 pixels count as 50.
        touchDist = touchDist * (reference_height / height);
    }
}

}  // namespace pp
