/*
 * Eases the camera after the tagged marble once followmbl is set. start() records the camera's
 * place and its distance from the spawner, and fixed_update() steers to the marble plus that
 * distance. With no marble and no follow yet, it heads for the starting place.
 */
#include "game/marbles/lvl5cammove.h"

#include <algorithm>

#include "game/marbles/lvl5marbleinstant.h"

namespace pp {

void lvl5cammove::start() {
    Application::set_target_frame_rate(60);
    startpos = transform().position();
    offset = startpos;
    if (lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>()) {
        offset = startpos - spawner->transform().position();
    }
}

void lvl5cammove::fixed_update() {
    const lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>();
    if (spawner && spawner->win && spawner->lose) {
        return;
    }
    const float d = Time::delta_time();
    const Vec3 here = transform().position();
    GameObject* marble = GameObject::find_one_with_tag("marble");
    if (marble && followmbl) {
        const Vec3 target = marble->transform().position() + offset;
        // Clamped so a long step lands on the target instead of passing it; 0.02 s covers 0.4 of
        // the gap.
        transform().set_position(here + (target - here) * std::clamp(20.0f * d, 0.0f, 1.0f));
    } else if (!marble && !followmbl) {
        transform().set_position(here + (startpos - here) * std::clamp(100.0f * d, 0.0f, 1.0f));
    }
}

}  // namespace pp
