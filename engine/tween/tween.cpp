/*
 * Turns elapsed time into values written to game objects, and implements the handles that control
 * this. A maker builds a core with its end value; launch() gives it a target and registers it with
 * TweenSystem. From then on go_to(t) does the work: it takes off the delay, finds the place within
 * the current loop, eases it and hands the result to the subclass's apply(). Starts taken from the
 * target are read when a tween is first reached, not when it is made. A sequence is itself a core,
 * whose go_to() drives the children marked nested.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_system.h"

namespace pp {

namespace detail {

namespace {
// Accumulated float frame times land a hair on either side of a duration.
constexpr double k_end_slack = 1e-6;
}  // namespace

// Sets the value for time t but leaves elapsed, playing and complete alone; whoever calls it keeps
// those in step.
void TweenCore::go_to(double t) {
    if (!alive()) {
        return;
    }
    // Nothing is captured or written during the delay, so startup() sees the target as it stands
    // when the delay runs out.
    if (t < static_cast<double>(delay)) {
        return;
    }
    if (!started) {
        startup();
        started = true;
    }
    const double local = t - static_cast<double>(delay);
    float p = 1.0f;
    // A zero duration cannot be divided by: p stays 1 and the tween lands on its end at once.
    if (duration > 0.0f) {
        const double cycles = local / static_cast<double>(duration);
        // At the exact end the fraction of a cycle would be 0 and throw the target back to its
        // start. Three Restart loops of 2 s at local 6 give cycles 3, so p is set to 1 here. An
        // even number of Yoyo loops finishes back at the start, hence 0.
        if (!infinite() && cycles >= static_cast<double>(loops) - k_end_slack) {
            p = (loop_type == LoopType::Yoyo && loops % 2 == 0) ? 0.0f : 1.0f;
        } else {
            const double index = std::floor(cycles);
            p = static_cast<float>(cycles - index);
            // Odd passes of a Yoyo run backward: with duration 2, local 3.5 gives cycles 1.75,
            // index 1, fraction 0.75 and p 0.25. The flip comes before easing, so the way back
            // retraces the same curve.
            if (loop_type == LoopType::Yoyo && static_cast<long long>(index) % 2 == 1) {
                p = 1.0f - p;
            }
        }
    }
    apply(evaluate_ease(ease, p));
}

void TweenCore::rewind() {
    elapsed = 0.0;
    complete = false;
    // Before the start is captured, the start members may hold only defaults, and applying them
    // would move the target there.
    if (started && alive()) {
        apply(0.0f);
    }
}

void TweenCore::run_completions() {
    // A callback may add callbacks or restart the tween: run the ones present now.
    const auto callbacks = completions;
    for (const auto& cb : callbacks) {
        if (cb) {
            cb();
        }
    }
}

// One destroyed target is enough to end the whole sequence, since TweenSystem kills a core that is
// not alive. Children killed on their own and callback items do not count against it.
bool SequenceCore::alive() const {
    if (!TweenCore::alive()) {
        return false;
    }
    return std::all_of(items.begin(), items.end(),
                       [](const Item& i) { return !i.tween || i.tween->killed || i.tween->alive(); });
}

// Asks the children through the same virtual, so a nested sequence answers for its own items too.
// TweenSystem skips nested tweens and relies on this to find the sequence that drives them.
bool SequenceCore::targets(const GameObject& object) const {
    if (TweenCore::targets(object)) {
        return true;
    }
    return std::any_of(items.begin(), items.end(),
                       [&](const Item& i) { return i.tween && i.tween->targets(object); });
}

// Visits items in the order they were placed, not by time. Callbacks may append and reallocate the
// vector, so items are reached by index, the size is read again on each pass, and no reference to
// an item is held across a call. A callback that kills the sequence stops the loop.
void SequenceCore::go_to(double t) {
    if (t < static_cast<double>(delay)) {
        return;
    }
    started = true;
    const double local = t - static_cast<double>(delay);
    for (std::size_t i = 0; i < items.size() && !killed; ++i) {
        const double rel = local - items[i].at;
        // The item's own clock: an item at 2 with local 3 gets 1, and a negative value means it is
        // not reached yet. Skipping done items also keeps a finished child from overwriting a
        // later tween on the same object.
        if (rel < 0.0 || items[i].done) {
            continue;
        }
        if (!items[i].tween) {
            // Marked before the call: a callback that completes the sequence enters go_to() again
            // and would otherwise fire a second time.
            items[i].done = true;
            // Copy: the callback may append to the sequence.
            auto cb = items[i].callback;
            if (cb) {
                cb();
            }
            continue;
        }
        const std::shared_ptr<TweenCore> child = items[i].tween;
        if (child->killed) {
            continue;
        }
        if (child->infinite()) {
            child->go_to(rel);
            continue;
        }
        const double total = child->total();
        // A frame may step past the child's end: with total 1.5 and rel 2 it is placed at 1.5, so
        // it still lands on its end value.
        child->go_to(std::min(rel, total));
        if (rel >= total - k_end_slack) {
            // TweenSystem does not update nested tweens, so their completion is recorded here. The
            // state is set before the callbacks run, so they see a finished tween.
            items[i].done = true;
            child->elapsed = total;
            child->complete = true;
            child->playing = false;
            child->run_completions();
        } else {
            child->elapsed = rel;
        }
    }
}

void SequenceCore::rewind() {
    elapsed = 0.0;
    complete = false;
    // Only the items' clocks and flags are reset; no value is written. Children stay started, so
    // the next run reuses the start values they captured.
    for (Item& i : items) {
        i.done = false;
        if (i.tween) {
            i.tween->elapsed = 0.0;
            i.tween->complete = false;
        }
    }
}

// The latest finish of all items, not that of the last one placed. Callbacks have no length, an
// endless tween counts as its delay plus one loop, and an empty sequence gives 0.
double SequenceCore::end() const {
    double e = 0.0;
    for (const Item& i : items) {
        const double len = i.tween ? (i.tween->infinite() ? i.tween->total() : i.tween->total()) : 0.0;
        e = std::max(e, i.at + len);
    }
    return e;
}

void SequenceCore::place(std::shared_ptr<TweenCore> tween, double at) {
    tween->nested = true;
    // A tween that has already run puts its target back at the start value. One not yet reached
    // writes nothing and captures its start when the sequence gets to it, which lets a second
    // appended move begin where the first ended.
    tween->rewind();
    tween->playing = true;
    // A nested tween completes under the sequence; it must not be killed on its own.
    tween->auto_kill = false;
    items.push_back(Item{std::move(tween), {}, at, false});
    last_placed_at = at;
    // Must follow each change to the items: total() is computed from duration, and TweenSystem
    // ends the sequence by it.
    duration = static_cast<float>(end());
}

// An empty callback is allowed and serves as a time marker for append_interval(). It moves
// last_placed_at as well, so a join() after it lines up with the callback.
void SequenceCore::place_callback(std::function<void()> callback, double at) {
    items.push_back(Item{nullptr, std::move(callback), at, false});
    last_placed_at = at;
    duration = static_cast<float>(end());
}

namespace {

enum class VecProperty { Position, LocalPosition, LocalScale };

Vec3 read(const GameObject& g, VecProperty p) {
    switch (p) {
        case VecProperty::Position:
            return g.transform().position();
        case VecProperty::LocalPosition:
            return g.transform().local_position();
        case VecProperty::LocalScale:
            return g.transform().local_scale();
    }
    return vec3::zero;
}

void write(GameObject& g, VecProperty p, const Vec3& v) {
    switch (p) {
        case VecProperty::Position:
            g.transform().set_position(v);
            break;
        case VecProperty::LocalPosition:
            g.transform().set_local_position(v);
            break;
        case VecProperty::LocalScale:
            g.transform().set_local_scale(v);
            break;
    }
}

// Moves one vector property along a straight line; subclasses change the shape through value_at().
// Setting or snapping the start also sets started, because go_to() would otherwise call startup()
// and overwrite it.
class Vec3Tween : public TweenCore {
  public:
    Vec3Tween(VecProperty property, const Vec3& end) : m_property(property), m_to(end) {}
    bool set_end(const Vec3& end) override {
        m_to = end;
        return true;
    }
    bool set_start(const Vec3& start) override {
        m_from = start;
        started = true;
        return true;
    }
    bool snap_start_to_current() override {
        if (GameObject* g = target.get()) {
            m_from = read(*g, m_property);
            started = true;
            return true;
        }
        return false;
    }

  protected:
    void startup() override {
        if (GameObject* g = target.get()) {
            m_from = read(*g, m_property);
        }
    }
    void apply(float e) override {
        if (GameObject* g = target.get()) {
            write(*g, m_property, value_at(e));
        }
    }
    // Back and elastic curves give e outside 0 to 1, and the line is then extended past its ends.
    virtual Vec3 value_at(float e) const { return m_from + (m_to - m_from) * e; }

    VecProperty m_property;
    Vec3 m_from{0.0f};
    Vec3 m_to;
};

class JumpTween final : public Vec3Tween {
  public:
    JumpTween(const Vec3& end, float height, int hops, bool snapping)
        : Vec3Tween(VecProperty::Position, end),
          m_height(height),
          m_hops(std::max(1, hops)),
          m_snapping(snapping) {}

  private:
    Vec3 value_at(float e) const override {
        Vec3 p = m_from + (m_to - m_from) * e;
        // Each hop is a parabola over its share of the eased time: up fast, down fast.
        const float u = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(m_hops);
        // f is the place within the current hop, and 4f(1 - f) peaks at 1 halfway. With height 2
        // and 2 hops, e 0.25 gives u 0.5, f 0.5 and a lift of 2; at e 0.5, f is 0 and the object
        // is back on the line.
        const float f = u - std::floor(u);
        if (e < 1.0f) {
            p.y += m_height * 4.0f * f * (1.0f - f);
        }
        // Rounding comes after the lift, so the height snaps too and the landing point is the
        // rounded end value.
        if (m_snapping) {
            p = Vec3{std::round(p.x), std::round(p.y), std::round(p.z)};
        }
        return p;
    }
    float m_height;
    int m_hops;
    bool m_snapping;
};

// Converts Euler angles to quaternions on the way in and interpolates only those. As with vectors,
// giving a start marks the tween started so that startup() leaves it alone.
class RotateTween final : public TweenCore {
  public:
    RotateTween(const Vec3& end_euler, bool local) : m_to(quat_from_euler(end_euler)), m_local(local) {}
    bool set_end(const Vec3& end_euler) override {
        m_to = quat_from_euler(end_euler);
        return true;
    }
    bool set_start(const Vec3& start_euler) override {
        m_from = quat_from_euler(start_euler);
        started = true;
        return true;
    }
    bool snap_start_to_current() override {
        if (GameObject* g = target.get()) {
            m_from = current(*g);
            started = true;
            return true;
        }
        return false;
    }

  private:
    Quat current(const GameObject& g) const {
        return m_local ? g.transform().local_rotation() : g.transform().rotation();
    }
    void startup() override {
        if (GameObject* g = target.get()) {
            m_from = current(*g);
        }
    }
    // From e 1 upward m_to is used as it is, so the end is exact and overshooting curves hold
    // there instead of turning past it. Values below 0 still go to slerp().
    void apply(float e) override {
        GameObject* g = target.get();
        if (!g) {
            return;
        }
        // pp::slerp takes the shorter arc.
        const Quat q = e >= 1.0f ? m_to : slerp(m_from, m_to, e);
        if (m_local) {
            g->transform().set_local_rotation(q);
        } else {
            g->transform().set_rotation(q);
        }
    }
    Quat m_from{quat_identity};
    Quat m_to;
    bool m_local;
};

// Flattens the path once, in startup(), into points with running lengths; apply() then only looks
// up a distance. It has no set_end(), so change_end_value() warns and changes nothing.
class PathTween final : public TweenCore {
  public:
    PathTween(std::vector<Vec3> waypoints, PathType type) : m_waypoints(std::move(waypoints)), m_type(type) {}

  private:
    void startup() override {
        GameObject* g = target.get();
        std::vector<Vec3> pts;
        pts.push_back(g ? g->transform().position() : vec3::zero);
        pts.insert(pts.end(), m_waypoints.begin(), m_waypoints.end());
        m_samples.clear();
        // Two points make a straight line and need no spline. Three points give 2 spans of 16
        // samples plus the last point, 33 in all.
        if (m_type == PathType::CatmullRom && pts.size() > 2) {
            constexpr int k_steps = 16;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                // The outer spans lack a neighbour, so the end point is used twice: p0 equals p1
                // in the first span and p3 equals p2 in the last.
                const Vec3 p0 = pts[i == 0 ? 0 : i - 1];
                const Vec3 p1 = pts[i];
                const Vec3 p2 = pts[i + 1];
                const Vec3 p3 = pts[std::min(i + 2, pts.size() - 1)];
                // Stops short of t = 1, which is the same point as t = 0 of the next span; only
                // the very last point has to be added afterwards.
                for (int s = 0; s < k_steps; ++s) {
                    const float t = static_cast<float>(s) / k_steps;
                    const float t2 = t * t;
                    const float t3 = t2 * t;
                    m_samples.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t +
                                                (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                                (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
                }
            }
            m_samples.push_back(pts.back());
        } else {
            m_samples = pts;
        }
        // Distance from the start to each sample. It has the same size as m_samples and never
        // decreases, which the binary search in apply() depends on.
        m_lengths.assign(m_samples.size(), 0.0f);
        for (std::size_t i = 1; i < m_samples.size(); ++i) {
            m_lengths[i] = m_lengths[i - 1] + glm::length(m_samples[i] - m_samples[i - 1]);
        }
    }
    void apply(float e) override {
        GameObject* g = target.get();
        if (!g || m_samples.empty()) {
            return;
        }
        const float total = m_lengths.back();
        // The length is 0 when there are no waypoints or all points coincide, and there is then
        // nothing to interpolate.
        if (total <= 0.0f || e >= 1.0f) {
            g->transform().set_position(m_samples.back());
            return;
        }
        // Even speed: the eased progress is a share of the path's length.
        const float d = std::clamp(e, 0.0f, 1.0f) * total;
        // Finds the first sample beyond d and blends from the one before it. With lengths 0, 2, 6
        // and d 3, i is 2, a is 1 and f is (3 - 2) / 4 = 0.25.
        const auto it = std::upper_bound(m_lengths.begin(), m_lengths.end(), d);
        const std::size_t i =
            std::min<std::size_t>(static_cast<std::size_t>(it - m_lengths.begin()), m_samples.size() - 1);
        const std::size_t a = i == 0 ? 0 : i - 1;
        const float seg = m_lengths[i] - m_lengths[a];
        const float f = seg > 0.0f ? (d - m_lengths[a]) / seg : 1.0f;
        g->transform().set_position(m_samples[a] + (m_samples[i] - m_samples[a]) * f);
    }
    std::vector<Vec3> m_waypoints;
    PathType m_type;
    std::vector<Vec3> m_samples;
    std::vector<float> m_lengths;
};

// Both ends are fixed at construction, so there is no startup(). The target is never written to;
// it only bounds the tween's life, as go_to() stops before the setter once it is gone.
class FloatTween final : public TweenCore {
  public:
    FloatTween(float from, float to, std::function<void(float)> setter)
        : m_from(from), m_to(to), m_setter(std::move(setter)) {}

  private:
    void apply(float e) override {
        if (m_setter) {
            m_setter(m_from + (m_to - m_from) * e);
        }
    }
    float m_from;
    float m_to;
    std::function<void(float)> m_setter;
};

// A negative duration becomes 0, which jumps to the end on the first update. The system and the
// returned handle share the core, so dropping the handle does not stop the tween.
Tween launch(GameObject& target, std::shared_ptr<TweenCore> core, float duration) {
    core->duration = std::max(0.0f, duration);
    core->target = Ref<GameObject>(target);
    core->has_target = true;
    target.engine().system<TweenSystem>().add(core);
    return Tween(std::move(core));
}

}  // namespace

}  // namespace detail

// --- Tween ---------------------------------------------------------------------------------------

bool Tween::is_active() const {
    return m_core && !m_core->killed;
}
bool Tween::is_playing() const {
    return m_core && !m_core->killed && m_core->playing && !m_core->complete;
}
bool Tween::is_complete() const {
    return m_core && m_core->complete;
}
float Tween::duration() const {
    return m_core ? m_core->duration : 0.0f;
}
float Tween::delay() const {
    return m_core ? m_core->delay : 0.0f;
}
float Tween::elapsed() const {
    return m_core ? static_cast<float>(m_core->elapsed) : 0.0f;
}
int Tween::loops() const {
    return m_core ? m_core->loops : 0;
}
Ease Tween::ease() const {
    return m_core ? m_core->ease : Ease::Linear;
}

Tween& Tween::set_ease(Ease ease) {
    if (m_core) {
        m_core->ease = ease;
    }
    return *this;
}

Tween& Tween::set_delay(float seconds) {
    if (m_core) {
        m_core->delay = std::max(0.0f, seconds);
    }
    return *this;
}

// Ignored for nested tweens: place() switched auto kill off and the sequence decides when they
// end.
Tween& Tween::set_auto_kill(bool auto_kill) {
    if (m_core && !m_core->nested) {
        m_core->auto_kill = auto_kill;
    }
    return *this;
}

// Zero is taken as one loop and a negative count is endless. Sequences are left at one loop, as
// their go_to() knows nothing of cycles.
Tween& Tween::set_loops(int loops, LoopType type) {
    if (m_core && !dynamic_cast<detail::SequenceCore*>(m_core.get())) {
        m_core->loops = loops == 0 ? 1 : loops;
        m_core->loop_type = type;
    }
    return *this;
}

// Callbacks add up instead of replacing each other, and run in the order they were added.
Tween& Tween::on_complete(std::function<void()> callback) {
    if (m_core && callback) {
        m_core->completions.push_back(std::move(callback));
    }
    return *this;
}

Tween& Tween::set_target(GameObject& object) {
    if (m_core) {
        m_core->target = Ref<GameObject>(object);
        m_core->has_target = true;
    }
    return *this;
}

// A completed tween is not resumed by this; it needs restart(), which clears complete first.
Tween& Tween::play() {
    if (m_core && !m_core->killed && !m_core->complete) {
        m_core->playing = true;
    }
    return *this;
}

Tween& Tween::pause() {
    if (m_core && !m_core->killed) {
        m_core->playing = false;
    }
    return *this;
}

Tween& Tween::restart() {
    if (m_core && !m_core->killed) {
        m_core->rewind();
        m_core->playing = true;
    }
    return *this;
}

void Tween::kill(bool complete_first) {
    if (!m_core || m_core->killed) {
        return;
    }
    // A tween that has already completed skips this, so its callbacks do not run twice.
    if (complete_first && !m_core->complete) {
        m_core->go_to(m_core->total());
        m_core->elapsed = m_core->total();
        m_core->complete = true;
        m_core->run_completions();
    }
    // Set after the callbacks, so one that restarts the tween cannot keep it alive.
    m_core->killed = true;
    m_core->playing = false;
}

void Tween::complete() {
    // An endless tween has no end to jump to and is left running.
    if (!m_core || m_core->killed || m_core->complete || m_core->infinite()) {
        return;
    }
    m_core->go_to(m_core->total());
    m_core->elapsed = m_core->total();
    m_core->complete = true;
    m_core->playing = false;
    m_core->run_completions();
    // complete is read again because a callback may have called restart(), which clears it; the
    // tween then lives on.
    if (m_core->auto_kill && m_core->complete) {
        m_core->killed = true;
    }
}

Tween& Tween::change_end_value(const Vec3& end, bool snap_start) {
    // A negative duration means keep the present one.
    return change_end_value(end, -1.0f, snap_start);
}

Tween& Tween::change_end_value(const Vec3& end, float new_duration, bool snap_start) {
    if (!m_core || m_core->killed) {
        return *this;
    }
    if (!m_core->set_end(end)) {
        if (Engine* e = Engine::current_or_null()) {
            e->log().warning("change_end_value: only vector tweens have an end value to change");
        }
        return *this;
    }
    if (new_duration >= 0.0f) {
        m_core->duration = new_duration;
    }
    // Must come before rewind(), which writes the start value to the target; snapping afterwards
    // would read that back instead of the current value.
    if (snap_start) {
        m_core->snap_start_to_current();
    }
    const bool was_playing = m_core->playing;
    m_core->rewind();
    // A completed tween stays stopped here, but rewind() has cleared complete, so play() can run
    // it again.
    m_core->playing = was_playing;
    return *this;
}

Tween& Tween::change_start_value(const Vec3& start) {
    if (m_core && !m_core->killed) {
        m_core->set_start(start);
    }
    return *this;
}

// --- Sequence ------------------------------------------------------------------------------------

Sequence Sequence::create() {
    // Needs a current engine, since no target object is given to reach one through.
    auto core = std::make_shared<detail::SequenceCore>();
    core->ease = Ease::Linear;
    Engine::current().system<TweenSystem>().add(core);
    Sequence s;
    s.m_core = std::move(core);
    return s;
}

// The unchecked cast relies on create() being where a Sequence gets its core; a default handle
// yields null, which the callers test.
detail::SequenceCore* Sequence::seq() const {
    return static_cast<detail::SequenceCore*>(m_core.get());
}

// Starts at end(), so after a 1 s tween inserted at 5 the next one goes to 6. A sequence cannot be
// appended to itself, which would make it drive itself.
Sequence& Sequence::append(const Tween& tween) {
    if (seq() && tween.shared_core() && tween.core() != seq()) {
        seq()->place(tween.shared_core(), seq()->end());
    }
    return *this;
}

Sequence& Sequence::join(const Tween& tween) {
    if (seq() && tween.shared_core() && tween.core() != seq()) {
        seq()->place(tween.shared_core(), seq()->last_placed_at);
    }
    return *this;
}

Sequence& Sequence::insert(float at, const Tween& tween) {
    if (seq() && tween.shared_core() && tween.core() != seq()) {
        seq()->place(tween.shared_core(), std::max(0.0, static_cast<double>(at)));
    }
    return *this;
}

Sequence& Sequence::append_interval(float seconds) {
    if (seq()) {
        const double at = seq()->end();
        // An empty callback at the far end stretches the timeline: with end 3 and 2 seconds the
        // marker sits at 5, and the next append() starts there.
        seq()->place_callback({}, at + std::max(0.0, static_cast<double>(seconds)));
    }
    return *this;
}

Sequence& Sequence::append_callback(std::function<void()> callback) {
    if (seq()) {
        seq()->place_callback(std::move(callback), seq()->end());
    }
    return *this;
}

Sequence& Sequence::insert_callback(float at, std::function<void()> callback) {
    if (seq()) {
        seq()->place_callback(std::move(callback), std::max(0.0, static_cast<double>(at)));
    }
    return *this;
}

// --- makers --------------------------------------------------------------------------------------

Tween tween_move(GameObject& target, const Vec3& end, float duration) {
    return detail::launch(target, std::make_shared<detail::Vec3Tween>(detail::VecProperty::Position, end),
                          duration);
}

Tween tween_local_move(GameObject& target, const Vec3& end, float duration) {
    return detail::launch(
        target, std::make_shared<detail::Vec3Tween>(detail::VecProperty::LocalPosition, end), duration);
}

Tween tween_rotate(GameObject& target, const Vec3& end_euler, float duration) {
    return detail::launch(target, std::make_shared<detail::RotateTween>(end_euler, false), duration);
}

Tween tween_local_rotate(GameObject& target, const Vec3& end_euler, float duration) {
    return detail::launch(target, std::make_shared<detail::RotateTween>(end_euler, true), duration);
}

Tween tween_scale(GameObject& target, const Vec3& end, float duration) {
    return detail::launch(target, std::make_shared<detail::Vec3Tween>(detail::VecProperty::LocalScale, end),
                          duration);
}

Tween tween_jump(GameObject& target, const Vec3& end, float height, int hops, float duration, bool snapping) {
    return detail::launch(target, std::make_shared<detail::JumpTween>(end, height, hops, snapping), duration);
}

Tween tween_path(GameObject& target, std::vector<Vec3> waypoints, float duration, PathType type) {
    return detail::launch(target, std::make_shared<detail::PathTween>(std::move(waypoints), type), duration);
}

Tween tween_float(GameObject& owner, float from, float to, float duration,
                  std::function<void(float)> setter) {
    return detail::launch(owner, std::make_shared<detail::FloatTween>(from, to, std::move(setter)), duration);
}

// Nested tweens are not counted one by one: a sequence with a child on this object counts once and
// is killed whole.
int kill_tweens_of(GameObject& target, bool complete) {
    return target.engine().system<TweenSystem>().kill_all_of(target, complete);
}

}  // namespace pp
