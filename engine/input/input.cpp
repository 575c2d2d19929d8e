/*
 * Turns queued, time-stamped pointer, key and stick events into the state that game code polls. In
 * each frame begin_frame takes the queue and applies what is due at the start, advance_to applies
 * more as physics steps need it, and finish_frame_events applies the remainder. A press or release
 * sets two sets of edge flags, one cleared by begin_frame and one by consume_fixed_edges, and the
 * edge queries choose between them by m_in_fixed. Pointers claimed by the user interface are
 * recorded for it but kept out of the button and touch state.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <limits>

namespace pp {

// A report of the state the button already has is dropped, so a repeated down adds neither an edge
// nor a count. A press and release within one frame leave both edges set with held false, which is
// how a quick tap stays visible.
void Input::press(ButtonState& s, bool down) {
    if (down == s.held) {
        return;
    }
    s.held = down;
    if (down) {
        s.down_frame = true;
        s.down_fixed = true;
        ++s.downs_frame;
        ++s.downs_fixed;
        // The offset belongs to the event being applied, so advance_to has to set
        // m_applying_offset before it calls apply.
        s.press_offsets.push_back(static_cast<float>(m_applying_offset));
    } else {
        s.up_frame = true;
        s.up_fixed = true;
    }
}

void Input::press_key(const std::string& name, bool down) {
    const auto it = m_keys.find(name);
    if (it == m_keys.end() && !down) {
        return;  // releasing a key that is not held changes nothing
    }
    ButtonState& k = it != m_keys.end() ? it->second : m_keys[name];
    if (k.held == down) {
        return;
    }
    press(k, down);
    // Both lists need the name, because begin_frame and consume_fixed_edges clear only the keys
    // listed there. A tap lists its name twice.
    m_frame_edges.push_back(name);
    m_fixed_edges.push_back(name);
}

void Input::begin_frame(double start, double length, double scale) {
    m_frame_start = start;
    // A length of zero or less makes every offset 0, so the advance_to(0.0) below applies the
    // whole queue at once. A scale of zero has the same effect.
    m_frame_unscaled = length > 0.0 ? length : 0.0;
    m_frame_scale = scale > 0.0 ? scale : 0.0;
    m_frame_length = m_frame_unscaled * m_frame_scale;
    for (auto& b : m_mouse) {
        b.down_frame = b.up_frame = false;
        b.downs_frame = 0;
        b.press_offsets.clear();
    }
    // Only keys that changed are walked: a key that is neither held nor latched is forgotten, so
    // the cost of a frame does not grow with every key name ever seen.
    for (const std::string& name : m_frame_edges) {
        const auto it = m_keys.find(name);
        // A name listed twice may already have been erased on its first visit.
        if (it == m_keys.end()) {
            continue;
        }
        ButtonState& k = it->second;
        k.down_frame = k.up_frame = false;
        k.downs_frame = 0;
        k.press_offsets.clear();
        // An edge no physics step has seen yet keeps the entry alive; consume_fixed_edges then
        // erases it.
        if (!k.held && !k.down_fixed && !k.up_fixed) {
            m_keys.erase(it);
        }
    }
    m_frame_edges.clear();
    // Touches that ended last frame are gone; the others stand still until moved.
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                    m_touches.end());
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2{0.0f};
    }
    m_frame_pointer_events.clear();
    // Taken before any event is applied, so the frame's mouse delta starts from where the pointer
    // ended up last frame.
    m_frame_start_mouse = m_mouse_position;
    // Events pushed while this frame runs belong to the next.
    m_taken.clear();
    m_taken.swap(m_queue);
    m_taken_next = 0;
    advance_to(0.0);
    // This runs after the frame edges were cleared, so the edges it sets last the whole frame, and
    // after the events due at the start, so their effect is part of the comparison.
    if (m_reconcile) {
        m_reconcile = false;
        reconcile_hold();
    }
}

double Input::offset_of(const InputEvent& e) const {
    if (!e.time) {
        return 0.0;
    }
    const double into = std::clamp(*e.time - m_frame_start, 0.0, m_frame_unscaled);
    return into * m_frame_scale;
}

void Input::advance_to(double offset) {
    // In arrival order: an event stamped earlier than one before it waits for that one.
    // Times that land on a step's end to within rounding belong to that step.
    constexpr double k_same_instant = 1e-9;
    while (m_taken_next < m_taken.size()) {
        const InputEvent& e = m_taken[m_taken_next];
        const double at = offset_of(e);
        // Stopping at the first event that is not due keeps arrival order. With offsets 0.012 then
        // 0.005, advance_to(0.01) applies neither.
        if (at > offset + k_same_instant) {
            break;
        }
        ++m_taken_next;
        m_applying_offset = at;
        apply(e);
    }
    // Recomputed from the frame's start rather than added up, so repeated calls in one frame do
    // not count movement twice, and a physics step sees the movement so far.
    m_mouse_delta = m_mouse_position - m_frame_start_mouse;
}

void Input::finish_frame_events() {
    // No offset exceeds infinity, so every event left is applied whatever its time.
    advance_to(std::numeric_limits<double>::infinity());
    m_taken.clear();
    m_taken_next = 0;
}

void Input::hold() {
    // A second hold keeps the first snapshot, which is what the game last saw.
    if (m_holding) {
        return;
    }
    m_holding = true;
    m_reconcile = false;
    for (std::size_t b = 0; b < m_mouse.size(); ++b) {
        m_held_seen[b] = m_mouse[b].held;
    }
    m_keys_seen.clear();
    for (const auto& [name, k] : m_keys) {
        if (k.held) {
            m_keys_seen.push_back(name);
        }
    }
    m_touches_seen = m_touches;
}

void Input::release_hold() {
    if (!m_holding) {
        return;
    }
    m_holding = false;
    // The comparison is left to the next begin_frame, since frame edges set here would be cleared
    // there before the game read them.
    m_reconcile = true;
}

void Input::reconcile_hold() {
    // The edges that came and went while the game was not looking are gone; what it is owed is
    // the difference between then and now.
    for (std::size_t b = 0; b < m_mouse.size(); ++b) {
        ButtonState& s = m_mouse[b];
        if (m_held_seen[b] == s.held) {
            continue;
        }
        if (s.held) {
            s.down_frame = s.down_fixed = true;
            s.downs_frame = s.downs_fixed = 1;
            // The real moment is not kept, so the press counts as made at the frame's start and
            // its age is the whole frame length.
            s.press_offsets.assign(1, 0.0f);
        } else {
            s.up_frame = s.up_fixed = true;
        }
    }
    for (const std::string& name : m_keys_seen) {
        // The entry may have been erased since the snapshot; indexing creates it again, not held,
        // so that it can carry the release. Listing the name below lets it be cleared and erased
        // later.
        ButtonState& k = m_keys[name];
        if (!k.held) {
            k.up_frame = k.up_fixed = true;
            m_frame_edges.push_back(name);
            m_fixed_edges.push_back(name);
        }
    }
    for (const Touch& was : m_touches_seen) {
        if (!find_touch(was.finger_id)) {
            Touch gone = was;
            gone.delta = Vec2{0.0f};
            gone.phase = TouchPhase::Ended;
            // A finger that has gone is put back for one frame as Ended, and the next begin_frame
            // removes it.
            m_touches.push_back(gone);
        }
    }
    for (Touch& t : m_touches) {
        const bool seen = std::any_of(m_touches_seen.begin(), m_touches_seen.end(),
                                      [&](const Touch& w) { return w.finger_id == t.finger_id; });
        if (!seen) {
            t.phase = TouchPhase::Began;
        }
    }
    m_keys_seen.clear();
    m_touches_seen.clear();
}

// The pointer refers into m_touches, so it must not be kept across an insertion or removal there.
Touch* Input::find_touch(int finger) {
    const auto it = std::find_if(m_touches.begin(), m_touches.end(),
                                 [&](const Touch& t) { return t.finger_id == finger; });
    return it == m_touches.end() ? nullptr : &*it;
}

void Input::move_touch(Touch& t, const Vec2& to) {
    // The delta must be added before the position is overwritten. Moves from x 10 to 14 and then
    // to 20 add 4 and 6, giving 10 for the frame.
    t.delta += to - t.position;
    t.position = to;
}

void Input::apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::PointerDown: {
            // Recorded before the ownership test, so the user interface also receives the events
            // the game is denied.
            m_frame_pointer_events.push_back(e);
            // A pointer already owned by the interface stays so without asking the filter again.
            // The filter is tested first because calling an empty std::function throws.
            if (m_interface_pointers.count(e.pointer) > 0 ||
                (m_interface_filter && m_interface_filter(e.position))) {
                m_interface_pointers.insert(e.pointer);
                break;
            }
            if (e.pointer < 0) {
                m_mouse_position = e.position;
                press(m_mouse[0], true);
                break;
            }
            Touch* t = find_touch(e.pointer);
            if (!t) {
                m_touches.push_back(Touch{e.pointer, e.position, Vec2{0.0f}, TouchPhase::Began});
            } else {
                // An ended touch stays listed until the next frame, so a finger that lifts and
                // lands again within one frame reuses its record instead of adding a second.
                t->position = e.position;
                t->phase = TouchPhase::Began;
            }
            // The first finger down also drives the primary pointer, as a mouse would.
            if (m_primary_finger < 0) {
                // If finger 3 lands and then finger 5, only 3 drives button 0. When 3 lifts, 5
                // does not take over; the next finger to land does.
                m_primary_finger = e.pointer;
                m_mouse_position = e.position;
                press(m_mouse[0], true);
            }
            break;
        }
        case InputEvent::Kind::PointerUp: {
            m_frame_pointer_events.push_back(e);
            // Erasing ends the ownership, so the pointer's next press is put to the filter afresh.
            if (m_interface_pointers.erase(e.pointer) > 0) {
                break;
            }
            if (e.pointer < 0) {
                m_mouse_position = e.position;
                press(m_mouse[0], false);
                break;
            }
            Touch* t = find_touch(e.pointer);
            if (t) {
                move_touch(*t, e.position);
                t->phase = TouchPhase::Ended;
            }
            if (m_primary_finger == e.pointer) {
                m_primary_finger = -1;
                m_mouse_position = e.position;
                press(m_mouse[0], false);
            }
            break;
        }
        case InputEvent::Kind::PointerMove: {
            m_frame_pointer_events.push_back(e);
            if (m_interface_pointers.count(e.pointer) > 0) {
                break;
            }
            if (e.pointer < 0) {
                m_mouse_position = e.position;
                break;
            }
            Touch* t = find_touch(e.pointer);
            if (t) {
                move_touch(*t, e.position);
                // A finger that lands and moves in the same frame stays Began, otherwise the game
                // would miss its start.
                if (t->phase != TouchPhase::Began) {
                    t->phase = TouchPhase::Moved;
                }
            }
            if (m_primary_finger == e.pointer) {
                m_mouse_position = e.position;
            }
            break;
        }
        case InputEvent::Kind::MouseButton:
            if (e.button >= 0 && e.button < static_cast<int>(m_mouse.size())) {
                if (e.button == 0) {
                    // The primary button goes through the pointer path so the UI sees it.
                    InputEvent pe = e;
                    pe.kind = e.down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
                    pe.pointer = -1;
                    // The copy has a pointer kind, so this recursion goes one level deep. Pointer
                    // -1 selects the mouse branches.
                    apply(pe);
                } else {
                    press(m_mouse[static_cast<std::size_t>(e.button)], e.down);
                }
            }
            break;
        case InputEvent::Kind::Key:
            press_key(e.key, e.down);
            break;
        case InputEvent::Kind::Stick:
            // Each axis is clamped on its own, so a full diagonal (1, 1) is kept and is longer
            // than 1.
            m_stick = Vec2{std::clamp(e.stick.x, -1.0f, 1.0f), std::clamp(e.stick.y, -1.0f, 1.0f)};
            m_stick_driven = m_stick != Vec2{0.0f};
            break;
    }
}

// Until this runs, a tap stays latched through frames without a physics step; after it, a second
// step in the same frame no longer sees the tap. Press offsets are left alone because they belong
// to the frame.
void Input::consume_fixed_edges() {
    for (auto& b : m_mouse) {
        b.down_fixed = b.up_fixed = false;
        b.downs_fixed = 0;
    }
    for (const std::string& name : m_fixed_edges) {
        const auto it = m_keys.find(name);
        if (it == m_keys.end()) {
            continue;
        }
        ButtonState& k = it->second;
        k.down_fixed = k.up_fixed = false;
        k.downs_fixed = 0;
        // The counterpart of the test in begin_frame: whichever of the two clears the last edge
        // erases the key.
        if (!k.held && !k.down_frame && !k.up_frame) {
            m_keys.erase(it);
        }
    }
    m_fixed_edges.clear();
}

bool Input::mouse_button(int button) const {
    if (m_blocked) {
        return false;
    }
    if (button < 0 || button >= static_cast<int>(m_mouse.size())) {
        return false;
    }
    return m_mouse[static_cast<std::size_t>(button)].held;
}

bool Input::mouse_button_down(int button) const {
    if (m_blocked) {
        return false;
    }
    if (button < 0 || button >= static_cast<int>(m_mouse.size())) {
        return false;
    }
    const auto& s = m_mouse[static_cast<std::size_t>(button)];
    return m_in_fixed ? s.down_fixed : s.down_frame;
}

int Input::mouse_button_presses(int button) const {
    if (m_blocked || button < 0 || button >= static_cast<int>(m_mouse.size())) {
        return 0;
    }
    const auto& s = m_mouse[static_cast<std::size_t>(button)];
    return m_in_fixed ? s.downs_fixed : s.downs_frame;
}

// Turns offsets from the frame's start into ages before its end: in a frame of 0.02, a press at
// 0.005 has age 0.015. The floor at zero absorbs rounding between float and double.
std::vector<float> Input::ages(const ButtonState& s, double length) {
    std::vector<float> out;
    out.reserve(s.press_offsets.size());
    for (const float at : s.press_offsets) {
        out.push_back(std::max(0.0f, static_cast<float>(length) - at));
    }
    return out;
}

std::vector<float> Input::mouse_button_press_ages(int button) const {
    if (m_blocked || button < 0 || button >= static_cast<int>(m_mouse.size())) {
        return {};
    }
    // Presses are always those of the current frame, even when asked from a physics step, unlike
    // the counts in mouse_button_presses.
    return ages(m_mouse[static_cast<std::size_t>(button)], m_frame_length);
}

std::vector<float> Input::key_press_ages(std::string_view name) const {
    const auto* s = m_blocked ? nullptr : key_state(name);
    return s ? ages(*s, m_frame_length) : std::vector<float>{};
}

float Input::age_of(const InputEvent& e) const {
    // The event is measured against the current frame, so this is meant for events the frame has
    // taken, such as those in frame_pointer_events.
    return static_cast<float>(m_frame_length - offset_of(e));
}

bool Input::mouse_button_up(int button) const {
    if (m_blocked) {
        return false;
    }
    if (button < 0 || button >= static_cast<int>(m_mouse.size())) {
        return false;
    }
    const auto& s = m_mouse[static_cast<std::size_t>(button)];
    return m_in_fixed ? s.up_fixed : s.up_frame;
}

// Returns null for a key that is not tracked, which callers treat as up and without edges. The
// pointer holds only until the key is erased.
const Input::ButtonState* Input::key_state(std::string_view name) const {
    const auto it = m_keys.find(std::string(name));
    return it == m_keys.end() ? nullptr : &it->second;
}

bool Input::key(std::string_view name) const {
    if (m_blocked) {
        return false;
    }
    const auto* s = key_state(name);
    return s && s->held;
}

bool Input::key_down(std::string_view name) const {
    if (m_blocked) {
        return false;
    }
    const auto* s = key_state(name);
    return s && (m_in_fixed ? s->down_fixed : s->down_frame);
}

int Input::key_presses(std::string_view name) const {
    if (m_blocked) {
        return 0;
    }
    const auto* s = key_state(name);
    return s ? (m_in_fixed ? s->downs_fixed : s->downs_frame) : 0;
}

bool Input::key_up(std::string_view name) const {
    if (m_blocked) {
        return false;
    }
    const auto* s = key_state(name);
    return s && (m_in_fixed ? s->up_fixed : s->up_frame);
}

float Input::axis(std::string_view name) const {
    if (m_blocked) {
        return 0.0f;
    }
    if (name == "Horizontal") {
        float v = 0.0f;
        // Two keys for the same direction count once, and opposite directions cancel: d with right
        // gives 1, d with a gives 0.
        if (key("d") || key("right"))
            v += 1.0f;
        if (key("a") || key("left"))
            v -= 1.0f;
        return v;
    }
    if (name == "Vertical") {
        float v = 0.0f;
        if (key("w") || key("up"))
            v += 1.0f;
        if (key("s") || key("down"))
            v -= 1.0f;
        return v;
    }
    if (name == "Mouse X") {
        return m_mouse_delta.x * 0.1f;
    }
    if (name == "Mouse Y") {
        return m_mouse_delta.y * 0.1f;
    }
    return 0.0f;
}

void Input::release_all() {
    for (auto& b : m_mouse) {
        // Going through press gives held buttons their release edges and leaves the others
        // untouched.
        press(b, false);
    }
    std::vector<std::string> held;
    for (const auto& [name, k] : m_keys) {
        if (k.held) {
            held.push_back(name);
        }
    }
    for (const std::string& name : held) {
        // press_key also lists the name for clearing, which setting held directly would not do.
        press_key(name, false);
    }
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Ended;
    }
    // With no primary finger and no owned pointers left, the next finger to land can drive button
    // 0, provided the filter does not claim it.
    m_primary_finger = -1;
    m_interface_pointers.clear();
    m_stick = Vec2{0.0f};
    m_stick_driven = false;
}

}  // namespace pp
