#pragma once

namespace pp {

// Adds a frame's `dt` to `timer` and takes one from `count` for each whole `period` it then holds,
// keeping the rest for the next count, so that a count lasts `period` at any frame rate. Stops at
// 0; returns whether the count changed.
inline bool count_down(float& timer, float period, float& count, float dt) {
    timer += dt;
    bool changed = false;
    while (period > 0.0f && timer >= period && count > 0.0f) {
        timer -= period;
        count -= 1.0f;
        changed = true;
    }
    return changed;
}

}  // namespace pp
