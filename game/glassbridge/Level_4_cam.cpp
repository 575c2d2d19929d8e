#include "game/glassbridge/Level_4_cam.h"

namespace pp {

Vec3 Level_4_cam::goal() const {
    const Vec3 at = target->transform().position();
    return Vec3{0.0f, at.y + ofsset.y, at.z + ofsset.z};
}

void Level_4_cam::start_follow() {
    if (!target) {
        return;
    }
    ofsset = transform().position() - target->transform().position();
    const Vec3 g = goal();
    tween = tween_move(game_object(), g, speed_cam).set_ease(ease).set_auto_kill(false);
    targetLastPos = g;
    is_active = true;
}

void Level_4_cam::update() {
    if (!is_active || !target) {
        return;
    }
    const Vec3 d = targetLastPos - target->transform().position();
    // The last goal is compared with the player's own position, so with a real offset this never
    // holds and the camera keeps easing toward a goal that moves with the player.
    if (glm::dot(d, d) < 1e-10f) {
        return;
    }
    const Vec3 g = goal();
    tween.change_end_value(g, true);
    tween.restart();
    targetLastPos = g;
}

}  // namespace pp
