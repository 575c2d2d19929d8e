/*
 * Plays a controller's states on an object and its children. While enabled, the animator is
 * registered with the AnimationSystem, which calls advance() to take transitions, move time and
 * raise events, and apply_pose() to write the sampled transforms. enter() is the one place where
 * the state changes, and it sets up the fade from the outgoing clip. Bindings from track names to
 * objects are made lazily, on the first pose after m_bound is cleared, so animators that are never
 * posed do not pay for them.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"

namespace pp {

namespace {
// Pose changes made by play() ease over this long instead of snapping.
constexpr float k_play_blend = 0.1f;
// Caps how often one looping event is raised in a single advance(), so a long frame over a very
// short clip cannot flood the handlers. Occurrences beyond the cap are dropped.
constexpr int k_max_event_repeats = 4;
}  // namespace

Animator::~Animator() {
    if (m_registered) {
        // find_system may return null, which is checked here because the system can be gone before
        // the animator when the engine shuts down.
        if (auto* s = game_object().engine().find_system<AnimationSystem>()) {
            s->remove(*this);
        }
        m_registered = false;
    }
}

void Animator::awake() {
    ensure_started();
}

void Animator::on_enable() {
    // The flag keeps the animator in the system's list once. A second entry would advance it twice
    // a frame.
    if (!m_registered) {
        game_object().engine().system<AnimationSystem>().add(*this);
        m_registered = true;
    }
}

void Animator::on_disable() {
    if (m_registered) {
        if (auto* s = game_object().engine().find_system<AnimationSystem>()) {
            s->remove(*this);
        }
        m_registered = false;
    }
}

void Animator::warn(const std::string& text) const {
    game_object().engine().log().warning("Animator on \"" + game_object().name() + "\": " + text);
}

void Animator::set_controller(ControllerPtr controller) {
    m_controller = std::move(controller);
    // Clearing m_started makes ensure_started() rebuild the parameters and enter the new default
    // state. Parameter values set on the old controller are lost. With a null controller it
    // returns early, and advance() and apply_pose() then do nothing.
    m_started = false;
    m_bound = false;
    m_track_maps.clear();
    m_prev_clip_hold.reset();
    m_blend_length = 0.0f;
    ensure_started();
}

void Animator::set_override(OverridePtr overrides) {
    if (overrides == m_override) {
        return;
    }
    // Looked up before m_override changes, because afterwards clip_of() would already give the
    // replacement. The old clip is then faded out over 0.2 s while m_time runs on, so the new clip
    // picks up at the same moment of the motion.
    const AnimationClipPtr* before = clip_of(m_state);
    if (before && *before) {
        m_prev_clip_hold = *before;
        m_prev_time = m_time;
        m_blend = 0.0f;
        m_blend_length = 0.2f;
    }
    m_override = std::move(overrides);
    // The new clips may name targets that have no binding yet.
    m_bound = false;
}

// Can be called at any point: it does nothing once started or while there is no controller.
// Methods that need parameters or a state call it first, so they also work before awake().
void Animator::ensure_started() {
    if (m_started || !m_controller) {
        return;
    }
    m_started = true;
    m_params.clear();
    for (const auto& [name, value] : m_controller->parameters()) {
        m_params.push_back(value ? 1 : 0);
    }
    // The old index may belong to another controller. With -1, enter() sees no outgoing state and
    // starts without a fade.
    m_state = -1;
    enter(m_controller->default_state_index(), 0.0f, 0.0f);
}

// Gives the clip a state plays after overrides, which are matched by the clip's name and not the
// state's. The result is null for an index out of range, and it can also point to an empty clip
// pointer, so callers test both. It points into the controller or the override and must not
// outlive them.
const AnimationClipPtr* Animator::clip_of(int state) const {
    if (!m_controller || state < 0 || state >= static_cast<int>(m_controller->states().size())) {
        return nullptr;
    }
    const AnimationClipPtr& base = m_controller->states()[static_cast<std::size_t>(state)].clip;
    if (m_override && base) {
        if (const AnimationClipPtr* r = m_override->find(base->name)) {
            return r;
        }
    }
    return &base;
}

const AnimationClip* Animator::current_clip() const {
    const AnimationClipPtr* c = clip_of(m_state);
    return c ? c->get() : nullptr;
}

// Switches state and starts the fade. The outgoing clip is frozen at the time it had reached and
// held by a shared pointer, so it survives even if its controller is replaced. Entering during a
// fade drops the older outgoing clip, and the new fade starts from the current clip alone.
void Animator::enter(int state, float time, float blend) {
    const AnimationClipPtr* before = clip_of(m_state);
    if (m_state >= 0 && blend > 0.0f && before && *before) {
        m_prev_clip_hold = *before;
        m_prev_time = m_time;
        m_blend = 0.0f;
        m_blend_length = blend;
    } else {
        m_prev_clip_hold.reset();
        m_blend_length = 0.0f;
    }
    m_state = state;
    m_time = time;
    // Transitions out of the new state have to be checked even when no parameter changes.
    m_dirty = true;
    const auto& states = m_controller->states();
    // True only if looking up the state's name leads back to this index. With two states of the
    // same name, the second gets false, and play() then takes the full lookup.
    m_state_found_first = state >= 0 && static_cast<std::size_t>(state) < states.size() &&
                          m_controller->state_index(states[static_cast<std::size_t>(state)].name) == state;
}

void Animator::play(std::string_view state) {
    ensure_started();
    if (!m_controller) {
        warn("no controller to play \"" + std::string(state) + "\" on");
        return;
    }
    // A runner asks for its run every frame: the state it is in is the one the name finds.
    if (m_state_found_first && m_controller->states()[static_cast<std::size_t>(m_state)].name == state) {
        return;
    }
    const int i = m_controller->state_index(state);
    if (i < 0) {
        warn("no state \"" + std::string(state) + "\"");
        return;
    }
    if (i != m_state) {
        enter(i, 0.0f, k_play_blend);
    }
}

// Unlike the plain play(), this restarts the state even when it is already the current one.
void Animator::play(std::string_view state, int layer, float normalized_time) {
    if (layer != 0 && layer != -1) {
        warn("no layer " + std::to_string(layer) + " (only the base layer)");
        return;
    }
    // Negative infinity stands for no given time, so the call acts as the plain play() and does
    // not restart a running state.
    if (std::isinf(normalized_time) && normalized_time < 0.0f) {
        play(state);
        return;
    }
    ensure_started();
    if (!m_controller) {
        warn("no controller to play \"" + std::string(state) + "\" on");
        return;
    }
    const int i = m_controller->state_index(state);
    if (i < 0) {
        warn("no state \"" + std::string(state) + "\"");
        return;
    }
    const AnimationClipPtr* c = clip_of(i);
    const float length = c && *c ? (*c)->length : 0.0f;
    // A normalized time of 0.5 in a 2 s clip starts at 1 s. NaN and positive infinity start at 0,
    // as does a state without a clip.
    enter(i, std::isfinite(normalized_time) ? normalized_time * length : 0.0f, k_play_blend);
}

void Animator::set_bool(std::string_view parameter, bool value) {
    ensure_started();
    const int i = m_controller ? m_controller->parameter_index(parameter) : -1;
    if (i < 0) {
        warn("no parameter \"" + std::string(parameter) + "\"");
        return;
    }
    const char v = value ? 1 : 0;
    // Only a real change marks the transitions for another look, so setting the same value every
    // frame costs no evaluation.
    if (m_params[static_cast<std::size_t>(i)] != v) {
        m_params[static_cast<std::size_t>(i)] = v;
        m_dirty = true;
    }
}

bool Animator::get_bool(std::string_view parameter) const {
    const int i = m_controller ? m_controller->parameter_index(parameter) : -1;
    if (i < 0) {
        warn("no parameter \"" + std::string(parameter) + "\"");
        return false;
    }
    // A const method cannot start the animator, so until then the answer is the controller's
    // default, the value ensure_started() would copy.
    if (!m_started) {
        return m_controller->parameters()[static_cast<std::size_t>(i)].second;
    }
    return m_params[static_cast<std::size_t>(i)] != 0;
}

bool Animator::has_state(std::string_view state) const {
    return m_controller && m_controller->state_index(state) >= 0;
}

bool Animator::has_parameter(std::string_view parameter) const {
    return m_controller && m_controller->parameter_index(parameter) >= 0;
}

std::string_view Animator::current_state() const {
    if (!m_controller || m_state < 0) {
        return {};
    }
    return m_controller->states()[static_cast<std::size_t>(m_state)].name;
}

// Not limited to 1, because m_time is not wrapped: 2.5 means two full turns and a half.
float Animator::normalized_time() const {
    const AnimationClip* c = current_clip();
    return c && c->length > 0.0f ? m_time / c->length : 0.0f;
}

int Animator::add_event_handler(std::string event, std::function<void()> handler) {
    // Ids only count up, so removing a handler never frees its id for a later one.
    const int id = m_next_handler++;
    m_handlers.push_back(Handler{id, std::move(event), std::move(handler)});
    return id;
}

void Animator::remove_event_handler(int id) {
    m_handlers.erase(
        std::remove_if(m_handlers.begin(), m_handlers.end(), [id](const Handler& h) { return h.id == id; }),
        m_handlers.end());
}

void Animator::evaluate_transitions() {
    // Cleared first because enter() sets it again. So one advance() takes at most one transition,
    // and a chain of them moves on by one state per frame.
    m_dirty = false;
    for (const auto& r : m_controller->resolved()) {
        // A from of -1 matches every state.
        if (r.from != -1 && r.from != m_state) {
            continue;
        }
        // A transition without conditions always holds, so it is taken at the first evaluation
        // that reaches it.
        const bool hold = std::all_of(r.conditions.begin(), r.conditions.end(), [&](const auto& c) {
            return (m_params[static_cast<std::size_t>(c.first)] != 0) == c.second;
        });
        if (!hold) {
            continue;
        }
        // The first transition that applies decides, even when it leads where we already are:
        // that keeps a higher-priority state from losing to a lower one on the next frame.
        if (r.to != m_state) {
            enter(r.to, 0.0f, r.blend);
        }
        return;
    }
}

void Animator::advance(float dt) {
    if (!m_controller) {
        return;
    }
    ensure_started();
    if (m_dirty) {
        evaluate_transitions();
    }
    if (m_state < 0) {
        return;
    }
    if (m_blend_length > 0.0f) {
        // The fade runs on plain dt, untouched by the speed factors, so a slow or stopped state
        // still fades in on time.
        m_blend += dt;
        if (m_blend >= m_blend_length) {
            m_blend_length = 0.0f;
            m_prev_clip_hold.reset();
        }
    }
    // The animator's own speed and the state's multiply. A negative product plays backwards, and
    // the test below then skips events.
    const float rate = speed * m_controller->states()[static_cast<std::size_t>(m_state)].speed;
    const float t0 = m_time;
    m_time += dt * rate;
    const float t1 = m_time;
    // Nobody to tell, or no time passed: the clip's events need not be looked at.
    if (m_handlers.empty() || !(t1 > t0)) {
        return;
    }
    const AnimationClip* clip = current_clip();
    if (!clip || clip->events.empty()) {
        return;
    }
    std::vector<const std::string*> fired;
    for (const AnimationEvent& e : clip->events) {
        if (clip->loop && clip->length > 0.0f) {
            const double len = clip->length;
            // Finds the first turn in which the event falls after t0. For an event at 0.5 in a 1 s
            // loop, going from 1.4 to 3.6, k starts at floor(0.9) + 1 = 1 and the event is raised
            // for 1.5, 2.5 and 3.5. If t0 is exactly 1.5, k starts at 2, so the event is not
            // raised twice.
            long long k = static_cast<long long>(std::floor((static_cast<double>(t0) - e.time) / len)) + 1;
            int repeats = 0;
            for (; static_cast<double>(e.time) + static_cast<double>(k) * len <= static_cast<double>(t1) &&
                   repeats < k_max_event_repeats;
                 ++k, ++repeats) {
                fired.push_back(&e.name);
            }
        } else if (t0 < e.time && e.time <= t1) {
            // The span leaves out t0 and includes t1, so an event on the border of two frames is
            // raised once.
            fired.push_back(&e.name);
        }
    }
    if (fired.empty()) {
        return;
    }
    // Copies: a handler may add or remove handlers, or swap the controller.
    std::vector<std::string> names;
    for (const std::string* n : fired) {
        names.push_back(*n);
    }
    // Since this round runs on the copy, a handler removed by an earlier one is still called, and
    // one that was just added waits for the next event.
    const auto handlers = m_handlers;
    for (const std::string& n : names) {
        for (const Handler& h : handlers) {
            if (h.event == n && h.fn) {
                h.fn();
            }
        }
    }
}

// Makes one binding for each distinct target name in the clips of all states and overrides, then
// walks the subtree and attaches the objects that bear the name. Covering all clips at once means
// that a state change needs no new walk.
void Animator::bind() {
    m_bound = true;
    std::vector<Binding> old;
    // The old bindings are kept until the walk is done, because rest_of() takes known rest poses
    // from them. Reading them from the objects again would take an animated pose for the rest
    // pose, and offsets would add up with each rebind.
    old.swap(m_bindings);
    // The maps are indexed by binding, so they are void once the bindings are rebuilt.
    m_track_maps.clear();
    if (!m_controller) {
        return;
    }
    auto add_name = [&](const AnimationClip* c) {
        if (!c) {
            return;
        }
        for (const TransformTrack& t : c->tracks) {
            const bool known = std::any_of(m_bindings.begin(), m_bindings.end(),
                                           [&](const Binding& b) { return b.name == t.target; });
            if (!known) {
                m_bindings.push_back(Binding{t.target, {}});
            }
        }
    };
    for (const AnimatorState& s : m_controller->states()) {
        add_name(s.clip.get());
    }
    if (m_override) {
        for (const auto& [k, v] : m_override->clips) {
            add_name(v.get());
        }
    }
    auto rest_of = [&](GameObject& g) {
        // An object bound before keeps the rest pose it had then, not the pose it holds now.
        for (const Binding& b : old) {
            for (const BoundObject& o : b.objects) {
                if (o.object.get() == &g) {
                    return o;
                }
            }
        }
        return BoundObject{Ref<GameObject>(g), g.transform().local_position(),
                           g.transform().local_rotation()};
    };
    auto visit = [&](auto&& self, GameObject& g, bool is_root) -> void {
        // The root is exempt, since it carries this very animator and the walk would otherwise end
        // at once.
        if (!is_root && g.get_component<Animator>()) {
            return;  // a nested animator poses its own subtree
        }
        // The root answers to the empty name and not to its own. Objects that share a name are all
        // attached and move alike.
        const std::string_view name = is_root ? std::string_view{} : std::string_view{g.name()};
        for (Binding& b : m_bindings) {
            if (b.name == name) {
                b.objects.push_back(rest_of(g));
            }
        }
        for (GameObject* child : g.transform().children()) {
            self(self, *child, false);
        }
    };
    visit(visit, game_object(), true);
}

// Gives, for each binding, the index of the clip's track, or -1 if it has none. The map is made
// once per clip and found again by the clip's address. The reference holds only until another map
// is added.
const std::vector<int>& Animator::tracks_for(const AnimationClip& clip) {
    for (const TrackMap& m : m_track_maps) {
        if (m.clip == &clip) {
            return m.track_of_binding;
        }
    }
    TrackMap m;
    m.clip = &clip;
    m.track_of_binding.assign(m_bindings.size(), -1);
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
            if (clip.tracks[t].target == m_bindings[i].name) {
                m.track_of_binding[i] = static_cast<int>(t);
                break;
            }
        }
    }
    m_track_maps.push_back(std::move(m));
    return m_track_maps.back().track_of_binding;
}

void Animator::apply_pose() {
    const AnimationClip* clip = current_clip();
    if (!clip) {
        return;
    }
    if (!m_bound) {
        bind();
    }
    const AnimationClip* prev = m_blend_length > 0.0f ? m_prev_clip_hold.get() : nullptr;
    float w = 1.0f;
    if (prev) {
        // With 0.025 s of a 0.1 s fade gone, f is 0.25 and the weight of the new clip is 0.156.
        // The weight stays at 1 when nothing fades.
        const float f = std::clamp(m_blend / m_blend_length, 0.0f, 1.0f);
        w = f * f * (3.0f - 2.0f * f);
    }
    // m_time keeps growing in a loop, so it is brought into the clip's range here. The outgoing
    // clip's time stands still during the fade.
    const float tc = clip->wrap_time(m_time);
    const float tp = prev ? prev->wrap_time(m_prev_time) : 0.0f;
    // Both maps are made before either is held: making one may grow m_track_maps.
    tracks_for(*clip);
    if (prev) {
        tracks_for(*prev);
    }
    static const std::vector<int> k_no_tracks;
    const std::vector<int>& cur_tracks = tracks_for(*clip);
    const std::vector<int>& prev_tracks = prev ? tracks_for(*prev) : k_no_tracks;
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        Binding& b = m_bindings[i];
        Quat rot{quat_identity};
        Vec3 off{0.0f};
        bool has_rot = false;
        bool has_off = false;
        if (cur_tracks[i] >= 0) {
            const TransformTrack& tr = clip->tracks[static_cast<std::size_t>(cur_tracks[i])];
            // A track may have keys of one kind only, so rotation and offset are flagged
            // separately.
            has_rot = clip->sample_rotation(tr, tc, rot);
            has_off = clip->sample_offset(tr, tc, off);
        }
        Quat prot{quat_identity};
        Vec3 poff{0.0f};
        bool p_rot = false;
        bool p_off = false;
        if (prev && prev_tracks[i] >= 0) {
            const TransformTrack& tr = prev->tracks[static_cast<std::size_t>(prev_tracks[i])];
            p_rot = prev->sample_rotation(tr, tp, prot);
            p_off = prev->sample_offset(tr, tp, poff);
        }
        for (BoundObject& o : b.objects) {
            GameObject* g = o.object.get();
            if (!g) {
                m_bound = false;  // something was destroyed: look again next time
                continue;
            }
            // A side without rotation keys counts as the rest rotation, so a limb fades to or from
            // rest. When neither clip has any, the object's rotation is left alone.
            if (has_rot || p_rot) {
                const Quat cur = has_rot ? rot : o.rest_rotation;
                const Quat q = prev ? slerp(p_rot ? prot : o.rest_rotation, cur, w) : cur;
                g->transform().set_local_rotation(q);
            }
            if (has_off || p_off) {
                const Vec3 o1 = has_off ? off : Vec3{0.0f};
                const Vec3 o0 = p_off ? poff : Vec3{0.0f};
                // Always built from the rest position and not the current one, so offsets do not
                // add up over frames. Fading from an offset of 0.4 to a clip without offsets gives
                // rest + 0.2 at half weight.
                g->transform().set_local_position(o.rest_position + (prev ? o0 + (o1 - o0) * w : o1));
            }
        }
    }
}

}  // namespace pp
