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

Vec2 TouchArea::take_drag() {
    if (!pressed) {
        return Vec2{0.0f};
    }
    const Input& input = game_object().engine().input();
    // A mouse (id -1) or a finger that is gone follows the mouse position.
    const Vec2 p = pointerId >= 0 && pointerId < input.touch_count() ? input.touch(pointerId).position
                                                                     : input.mouse_position();
    const Vec2 moved = p - pointerOld;
    pointerOld = p;
    const float height = game_object().engine().screen_size().y;
    if (reference_height > 0.0f && height > 0.0f) {
        return moved * (reference_height / height);
    }
    return moved;
}

void TouchArea::update() {
    touchDist = take_drag();
}

}  // namespace pp
