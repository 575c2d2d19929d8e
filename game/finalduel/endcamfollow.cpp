/*
 * Eases toward the player plus the starting offset until `stopfolow` is set, when endplayerctr
 * moves the main camera instead.
 */
#include "game/finalduel/endcamfollow.h"

#include <algorithm>

#include "game/finalduel/endplayerctr.h"

namespace pp {

void endcamfollow::start() {
    playercont = find_object_of_type<endplayerctr>();
    if (playercont) {
        playercContainer = &playercont->game_object();
        offset = transform().position() - playercContainer->transform().position();
    }
}

void endcamfollow::fixed_update() {
    if (!playercContainer || !playercont || playercont->stopfolow) {
        return;
    }
    const Vec3 here = transform().position();
    const Vec3 target = playercContainer->transform().position() + offset;
    // At speed 5 and a 0.02 s step this closes a tenth of the gap; the clamp prevents overshoot on
    // long steps.
    transform().set_position(lerp(here, target, std::clamp(speed * Time::delta_time(), 0.0f, 1.0f)));
}

}  // namespace pp
