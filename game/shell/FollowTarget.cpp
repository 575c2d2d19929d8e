/*
 * Eases an object toward its target's position plus the offset measured at the start.
 */
#include "game/shell/FollowTarget.h"

#include <algorithm>

namespace pp {

void FollowTarget::start() {
    if (GameObject* t = target.get()) {
        m_offset = transform().position() - t->transform().position() * axes;
    }
}

void FollowTarget::late_update() {
    GameObject* t = target.get();
    if (!t) {
        return;
    }
    const Vec3 goal = t->transform().position() * axes + m_offset;
    const Vec3 here = transform().position();
    // At speed 4 a 0.1 s frame closes 0.4 of the gap; the cap stops long frames overshooting.
    const float k = std::clamp(speed * Time::delta_time(), 0.0f, 1.0f);
    transform().set_position(here + (goal - here) * k);
}

}  // namespace pp
