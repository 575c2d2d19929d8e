/*
 * Keeps the camera at its starting offset from the runner. start() measures that offset once, and
 * update() closes part of the gap each frame, or does nothing if no runner was found.
 */
#include "game/redlight/camfollow.h"

#include <algorithm>

#include "game/redlight/PlayerController.h"

namespace pp {

void camfollow::start() {
    Time::set_time_scale(1.0f);
    playercont = find_object_of_type<PlayerController>();
    if (playercont) {
        playercContainer = &playercont->game_object();
        offset = transform().position() - playercContainer->transform().position();
    }
}

void camfollow::update() {
    if (!playercContainer) {
        return;
    }
    const Vec3 here = transform().position();
    const Vec3 target = playercContainer->transform().position() + offset;
    // At speed 4 a frame of 1/60 s closes about 7% of the gap; the clamp stops an overshoot.
    const float f = std::clamp(speed * Time::delta_time(), 0.0f, 1.0f);
    transform().set_position(here + (target - here) * f);
}

}  // namespace pp
