#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int finger_id = 0;
    Vec2 position{0.0f};  // pixels, origin bottom left
    Vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// One input event as the platform or a script delivers it. Positions are pixels with the origin
// at the bottom left of the window.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, MouseButton, Key, Stick };
    Kind kind = Kind::PointerMove;
    int pointer = 0;    // finger id for touches; -1 for the mouse
    int button = 0;     // MouseButton: 0 primary, 1 secondary
    bool down = false;  // MouseButton, Key
    Vec2 position{0.0f};
    std::string key;   // Key: lower-case name ("a", "left", "space")
    Vec2 stick{0.0f};  // Stick
    // When it happened, in unscaled seconds on the engine's clock (Engine::unscaled_time). An
    // event without a time happened at the start of the frame that takes it.
    std::optional<double> time;
};

// The input model: primary pointer (touch or left mouse button) pressed, held and released,
// touches, the secondary button, keys, named axes and the on-screen joystick. Events are queued
// and applied in the frame that takes them when they happened: those of the frame's start first,
// each later one before the physics step whose span holds its time, the rest before the frame's
// own work. A press or release is also latched for physics steps until one has seen it, so a
// frame with zero or two steps neither misses nor doubles a tap.
class Input {
  public:
    // Queues an event for the next frame.
    void push(InputEvent e) { m_queue.push_back(std::move(e)); }
    // The events queued for the next frame, in arrival order (what a recording keeps).
    const std::vector<InputEvent>& queued() const { return m_queue; }
    // Starts a frame that spans `length` unscaled seconds from `start`, played at `scale`, and
    // applies the queued events due at its start (those without a time among them). Without a
    // span every queued event is applied at once.
    void begin_frame(double start = 0.0, double length = 0.0, double scale = 1.0);
    // Applies the queued events that happened up to `offset` scaled seconds into the frame (the
    // engine calls it before each physics step with the step's end).
    void advance_to(double offset);
    // Applies the rest of the frame's events (called by the engine after the physics steps).
    void finish_frame_events();
    // Called by the engine after each physics step: the step has seen the latched edges.
    void consume_fixed_edges();
    // Whether queries answer for a physics step (set by the engine).
    void set_in_fixed_step(bool in_fixed) { m_in_fixed = in_fixed; }

    // Mouse buttons: 0 is the primary pointer (left button or the first touch), 1 the secondary.
    bool mouse_button(int button) const;
    bool mouse_button_down(int button) const;
    bool mouse_button_up(int button) const;
    // How many times the button went down this frame (or since the last physics step, in one):
    // quick taps inside one long frame each count.
    int mouse_button_presses(int button) const;
    // How long before the end of this frame each of its presses happened, in scaled seconds,
    // oldest first: a press judged against something that moves meanwhile is judged where that
    // was then.
    std::vector<float> mouse_button_press_ages(int button) const;
    Vec2 mouse_position() const { return m_mouse_position; }
    // Pointer movement of this frame in pixels (the "Mouse X"/"Mouse Y" axes scale it).
    Vec2 mouse_delta() const { return m_mouse_delta; }

    int touch_count() const { return m_blocked ? 0 : static_cast<int>(m_touches.size()); }
    const Touch& touch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return m_touches; }

    bool key(std::string_view name) const;
    bool key_down(std::string_view name) const;
    bool key_up(std::string_view name) const;
    int key_presses(std::string_view name) const;
    std::vector<float> key_press_ages(std::string_view name) const;
    // How long before the end of this frame an event of it happened, in scaled seconds (the
    // whole frame for one without a time).
    float age_of(const InputEvent& e) const;
    // The scaled length of this frame.
    float frame_length() const { return static_cast<float>(m_frame_length); }

    // "Horizontal" and "Vertical" (keys a/d, w/s and arrows, in [-1, 1]); "Mouse X" and "Mouse Y"
    // (pointer movement this frame × 0.1, as a look axis).
    float axis(std::string_view name) const;

    // The on-screen joystick as a script or the keyboard drives it.
    Vec2 stick() const { return m_blocked ? Vec2{0.0f} : m_stick; }
    bool stick_driven() const { return m_stick_driven; }

    // Forgets every held button, key and touch (used when the window loses focus).
    void release_all();

    // The game stops reading input (a pause, an ad) until release_hold. Events still arrive for
    // the user interface; when the game reads again, the first frame tells it what changed since
    // it last looked: a pointer or key lifted meanwhile is a release, a pointer put down meanwhile
    // and still down is a press. A key pressed meanwhile is not (it was what resumed the game).
    void hold();
    void release_hold();

    // Asks whether a pointer going down at a position lands on the user interface (a button
    // drawn over the game). Such a pointer belongs to the interface: the game sees neither its
    // press, its hold nor its release.
    void set_interface_filter(std::function<bool(const Vec2&)> filter) {
        m_interface_filter = std::move(filter);
    }

    // While blocked (a full-screen overlay such as an ad takes the input), the game sees no
    // pointer, touch, key or stick input; the user interface still gets the pointer events.
    void set_blocked(bool blocked) { m_blocked = blocked; }
    bool blocked() const { return m_blocked; }

    // Keys the input model keeps track of: those held, and those pressed or released but not yet
    // seen by a frame and a physics step.
    std::size_t tracked_key_count() const { return m_keys.size(); }

    // Pointer events of this frame, for the user interface to route (in arrival order).
    const std::vector<InputEvent>& frame_pointer_events() const { return m_frame_pointer_events; }

  private:
    struct ButtonState {
        bool held = false;
        bool down_frame = false;
        bool up_frame = false;
        bool down_fixed = false;
        bool up_fixed = false;
        int downs_frame = 0;
        int downs_fixed = 0;
        std::vector<float> press_offsets;  // this frame's presses, scaled seconds into it
    };
    void press(ButtonState& s, bool down);
    double offset_of(const InputEvent& e) const;
    static std::vector<float> ages(const ButtonState& s, double length);
    void press_key(const std::string& name, bool down);
    const ButtonState* key_state(std::string_view name) const;
    void apply(const InputEvent& e);
    Touch* find_touch(int finger);
    static void move_touch(Touch& t, const Vec2& to);
    void reconcile_hold();

    std::vector<InputEvent> m_queue;
    // The events this frame took, and the first of them not yet applied.
    std::vector<InputEvent> m_taken;
    std::size_t m_taken_next = 0;
    double m_frame_start = 0.0;
    double m_frame_unscaled = 0.0;
    double m_frame_scale = 1.0;
    double m_frame_length = 0.0;     // scaled
    double m_applying_offset = 0.0;  // of the event being applied
    std::vector<InputEvent> m_frame_pointer_events;
    std::array<ButtonState, 3> m_mouse{};
    std::unordered_map<std::string, ButtonState> m_keys;
    // Keys whose frame (or physics-step) edges are set, to be cleared by the next frame (step).
    std::vector<std::string> m_frame_edges;
    std::vector<std::string> m_fixed_edges;
    std::vector<Touch> m_touches;
    Vec2 m_mouse_position{0.0f};
    Vec2 m_mouse_delta{0.0f};
    Vec2 m_frame_start_mouse{0.0f};
    Vec2 m_stick{0.0f};
    bool m_stick_driven = false;
    int m_primary_finger = -1;  // the finger that drives mouse button 0
    bool m_in_fixed = false;
    bool m_blocked = false;
    // What the game saw when it stopped reading, and whether the next frame must compare.
    bool m_holding = false;
    bool m_reconcile = false;
    std::array<bool, 3> m_held_seen{};
    std::vector<std::string> m_keys_seen;
    std::vector<Touch> m_touches_seen;
    std::function<bool(const Vec2&)> m_interface_filter;
    std::set<int> m_interface_pointers;  // pointers that went down on the user interface
};

}  // namespace pp
