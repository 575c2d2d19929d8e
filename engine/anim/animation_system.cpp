#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace pp {

void AnimationSystem::remove(Animator& a) {
    if (m_iterating) {
        // An event handler switched an animator off mid-update: leave a hole, compact later.
        std::replace(m_animators.begin(), m_animators.end(), &a, static_cast<Animator*>(nullptr));
        m_has_holes = true;
        return;
    }
    m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), &a), m_animators.end());
}

std::size_t AnimationSystem::count() const {
    return static_cast<std::size_t>(
        std::count_if(m_animators.begin(), m_animators.end(), [](auto* a) { return a; }));
}

void AnimationSystem::frame_update(float dt) {
    m_iterating = true;
    // Animators enabled by a handler join at the end and advance this frame too.
    for (std::size_t i = 0; i < m_animators.size(); ++i) {
        if (Animator* a = m_animators[i]) {
            a->advance(dt);
        }
    }
    m_iterating = false;
    if (m_has_holes) {
        m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), nullptr), m_animators.end());
        m_has_holes = false;
    }
}

void AnimationSystem::late_frame(float /*dt*/) {
    if (m_posing) {
        pose_all();
    }
}

void AnimationSystem::pose_all() {
    for (Animator* a : m_animators) {
        if (a) {
            a->apply_pose();
        }
    }
}

}  // namespace pp
