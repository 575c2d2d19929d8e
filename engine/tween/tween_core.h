#pragma once

// The inner state of tweens, shared by the handles and the tween system.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"

namespace pp::detail {

class TweenCore {
  public:
    virtual ~TweenCore() = default;

    // --- settings ---
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loop_type = LoopType::Restart;
    bool auto_kill = true;
    Ref<GameObject> target;
    bool has_target = false;
    std::vector<std::function<void()>> completions;

    // --- state ---
    double elapsed = 0.0;
    bool playing = true;
    bool complete = false;
    bool killed = false;
    bool started = false;  // start values captured
    bool nested = false;   // driven by a sequence
    bool registered = false;

    bool infinite() const { return loops < 0; }
    // Delay plus every loop.
    double total() const {
        return static_cast<double>(delay) +
               static_cast<double>(duration) * static_cast<double>(loops < 0 ? 1 : loops);
    }
    // False once a target it depends on is gone.
    virtual bool alive() const { return !has_target || target.get() != nullptr; }
    // Places the tween at time t since its start (delay included) and applies its value.
    virtual void go_to(double t);
    // Back to time zero, not yet complete.
    virtual void rewind();
    virtual bool targets(const GameObject& object) const { return has_target && target.get() == &object; }

    // Vector tweens override these; others ignore them.
    virtual bool set_end(const Vec3& /*end*/) { return false; }
    virtual bool set_start(const Vec3& /*start*/) { return false; }
    virtual bool snap_start_to_current() { return false; }

    void run_completions();

  protected:
    // Reads the start values from the target, the first time the tween is reached.
    virtual void startup() {}
    // Applies the value for an eased progress (0 at the start, 1 at the end).
    virtual void apply(float /*eased*/) {}
};

class SequenceCore final : public TweenCore {
  public:
    struct Item {
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        double at = 0.0;
        bool done = false;  // callback fired or tween completed in this run
    };
    std::vector<Item> items;
    double last_placed_at = 0.0;

    bool alive() const override;
    void go_to(double t) override;
    void rewind() override;
    bool targets(const GameObject& object) const override;
    void place(std::shared_ptr<TweenCore> tween, double at);
    void place_callback(std::function<void()> callback, double at);
    // Length of the timeline.
    double end() const;
};

}  // namespace pp::detail
