#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/vec.h"
#include "engine/tween/ease.h"

namespace pp {

class GameObject;

enum class LoopType { Restart, Yoyo };
enum class PathType { Linear, CatmullRom };

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

// A handle to a running animation of a value over time (a move, a rotation, a jump, a path, a
// float). Tweens advance with the scaled frame time once routines have resumed, start at once
// (a tween made in update moves in that same frame), and end silently when their target object
// is destroyed. A default handle refers to nothing and every call on it does nothing.
//
// Settings return the handle so they chain: tween_move(obj, p, 1).set_ease(Ease::InOutSine).
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : m_core(std::move(core)) {}

    bool valid() const { return m_core != nullptr; }
    // Not killed: still updated, or kept after completion (auto kill off).
    bool is_active() const;
    bool is_playing() const;
    bool is_complete() const;
    // Length of one loop, without the delay.
    float duration() const;
    float delay() const;
    // Time since the start, the delay included.
    float elapsed() const;
    int loops() const;
    Ease ease() const;

    Tween& set_ease(Ease ease);
    Tween& set_delay(float seconds);
    // Kept after completion, so it can be restarted or given a new end value (default: killed).
    Tween& set_auto_kill(bool auto_kill);
    // -1 loops forever (completion never comes).
    Tween& set_loops(int loops, LoopType type = LoopType::Restart);
    // Called once each time the tween completes, on the main thread, during the tween update.
    Tween& on_complete(std::function<void()> callback);
    // The tween also ends silently when this object is destroyed.
    Tween& set_target(GameObject& object);

    Tween& play();
    Tween& pause();
    // Back to the start values and playing again, the delay included.
    Tween& restart();
    // Stops for good; with `complete`, jumps to the end and runs the completion first.
    void kill(bool complete = false);
    // Jumps to the end and completes.
    void complete();

    // Vector tweens (move, local move, scale, jump; rotate takes Euler angles): a new end value,
    // optionally a new duration, the start taken from the target's current value when
    // `snap_start` is set. Rewinds the tween without changing whether it plays.
    Tween& change_end_value(const Vec3& end, bool snap_start = false);
    Tween& change_end_value(const Vec3& end, float duration, bool snap_start);
    Tween& change_start_value(const Vec3& start);

    detail::TweenCore* core() const { return m_core.get(); }
    const std::shared_ptr<detail::TweenCore>& shared_core() const { return m_core; }
    friend bool operator==(const Tween& a, const Tween& b) { return a.m_core == b.m_core; }

  protected:
    std::shared_ptr<detail::TweenCore> m_core;
};

// A timeline of tweens: `append` places a tween after everything so far, `join` alongside the
// last one placed, `insert` at a time. Tweens put in a sequence are driven by it, not on their
// own. Sequences do not loop.
class Sequence : public Tween {
  public:
    Sequence() = default;
    static Sequence create();

    Sequence& append(const Tween& tween);
    Sequence& join(const Tween& tween);
    Sequence& insert(float at, const Tween& tween);
    Sequence& append_interval(float seconds);
    Sequence& append_callback(std::function<void()> callback);
    Sequence& insert_callback(float at, std::function<void()> callback);

    Sequence& on_complete(std::function<void()> callback) {
        Tween::on_complete(std::move(callback));
        return *this;
    }
    Sequence& set_auto_kill(bool auto_kill) {
        Tween::set_auto_kill(auto_kill);
        return *this;
    }
    Sequence& set_delay(float seconds) {
        Tween::set_delay(seconds);
        return *this;
    }

  private:
    detail::SequenceCore* seq() const;
};

// --- tween makers (world space unless named local) ---

Tween tween_move(GameObject& target, const Vec3& end, float duration);
Tween tween_local_move(GameObject& target, const Vec3& end, float duration);
// To absolute Euler angles (degrees), by the shortest way.
Tween tween_rotate(GameObject& target, const Vec3& end_euler, float duration);
Tween tween_local_rotate(GameObject& target, const Vec3& end_euler, float duration);
Tween tween_scale(GameObject& target, const Vec3& end, float duration);
// Moves to `end` in `hops` parabolic hops of height `height` above the straight line.
Tween tween_jump(GameObject& target, const Vec3& end, float height, int hops, float duration,
                 bool snapping = false);
// Moves along the waypoints at an even speed, starting from where the target stands.
Tween tween_path(GameObject& target, std::vector<Vec3> waypoints, float duration,
                 PathType type = PathType::Linear);
// A number from `from` to `to`, handed to `setter`; it ends with `owner`.
Tween tween_float(GameObject& owner, float from, float to, float duration, std::function<void(float)> setter);

// Kills every tween (sequences included) that targets this object; returns how many.
int kill_tweens_of(GameObject& target, bool complete = false);

}  // namespace pp
