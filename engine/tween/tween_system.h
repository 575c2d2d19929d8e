#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

namespace detail {
class TweenCore;
}

// Advances every tween with the scaled frame time once timed routines have resumed.
class TweenSystem final : public EngineSystem {
  public:
    explicit TweenSystem(Engine& engine) : m_engine(engine) {}
    int order() const override { return -100; }
    void frame_update(float dt) override;

    void add(std::shared_ptr<detail::TweenCore> tween);
    // Tweens not yet killed (those kept after completion included).
    std::size_t active_count() const;
    int kill_all_of(const GameObject& target, bool complete);
    void kill_all();

  private:
    [[maybe_unused]] Engine& m_engine;
    std::vector<std::shared_ptr<detail::TweenCore>> m_tweens;
    std::vector<std::shared_ptr<detail::TweenCore>> m_added_while_updating;
    bool m_updating = false;
};

}  // namespace pp
