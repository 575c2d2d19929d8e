#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class Animator;

// Advances every enabled animator with the scaled frame time once routines and tweens have run,
// and, when posing is on (in a window), poses their objects after late update.
class AnimationSystem final : public EngineSystem {
  public:
    explicit AnimationSystem(Engine& engine) : m_posing(!engine.headless()) {}
    int order() const override { return 50; }
    void frame_update(float dt) override;
    void late_frame(float dt) override;

    // Headless runs skip posing: nothing in the game reads a posed limb.
    bool posing() const { return m_posing; }
    void set_posing(bool on) { m_posing = on; }
    void pose_all();

    void add(Animator& a) { m_animators.push_back(&a); }
    void remove(Animator& a);
    std::size_t count() const;

  private:
    std::vector<Animator*> m_animators;
    bool m_posing;
    bool m_iterating = false;
    bool m_has_holes = false;
};

}  // namespace pp
