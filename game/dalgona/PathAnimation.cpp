#include "game/dalgona/PathAnimation.h"

namespace pp {

void PathAnimation::play() {
    if (!m_tween.valid()) {
        // Kept after the end, so a late play or pause finds it and does nothing.
        m_tween =
            tween_path(game_object(), waypoints, duration, path_type).set_ease(ease).set_auto_kill(false);
        return;
    }
    if (!m_tween.is_complete()) {
        m_tween.play();
    }
}

void PathAnimation::pause() {
    m_tween.pause();
}

}  // namespace pp
