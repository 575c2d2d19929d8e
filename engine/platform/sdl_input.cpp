/*
 * Turns SDL events into engine input events appended to the caller's list, and returns a platform
 * action for quitting, resizing, pausing or resuming. translate() handles window and app events
 * first, then drops the rest while paused. Mouse and finger positions are scaled to drawable
 * pixels with the origin at the bottom, so set_sizes() has to supply sizes before they mean
 * anything. The held keys, buttons and fingers are remembered, which filters out repeated changes
 * and lets a pause release everything still down.
 */
#include "engine/platform/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pp {

// Gives the key's SDL name in lower case. An unknown key gives an empty name, which translate()
// does not report.
std::string engine_key_name(std::int32_t sdl_keycode) {
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdl_keycode));
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

void SdlInputTranslator::set_sizes(const Vec2& window_size, const Vec2& drawable_size) {
    m_window = window_size;
    m_drawable = drawable_size;
}

// Mouse positions come in window units, which on a high-density display are larger than pixels.
// With an 800×600 window and a 1600×1200 drawable, (100, 50) becomes (200, 1100). A window size of
// zero falls back to a scale of 1 instead of dividing by zero.
Vec2 SdlInputTranslator::mouse_to_pixels(float x, float y) const {
    const float sx = m_window.x > 0.0f ? m_drawable.x / m_window.x : 1.0f;
    const float sy = m_window.y > 0.0f ? m_drawable.y / m_window.y : 1.0f;
    // SDL counts rows from the top; the engine from the bottom.
    return Vec2{x * sx, m_drawable.y - y * sy};
}

// SDL gives finger positions as fractions of the window, so the window size plays no part: (0.25,
// 0.25) on a 1600×1200 drawable is (400, 900).
Vec2 SdlInputTranslator::finger_to_pixels(float x, float y) const {
    return Vec2{x * m_drawable.x, (1.0f - y) * m_drawable.y};
}

int SdlInputTranslator::finger_pointer(std::int64_t finger, bool create) {
    const auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) {
        return it->second.pointer;
    }
    if (!create) {
        // Not -1, which is the mouse's pointer id.
        return -2;
    }
    // The smallest free id, so the first finger is 0 and a lifted finger's id is reused.
    int id = 0;
    // The map is not ordered by pointer id, so the scan starts over whenever id is taken. With 0
    // and 2 in use, 0 is rejected, 1 passes a full scan and is returned.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [f, state] : m_fingers) {
            if (state.pointer == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    m_fingers[finger] = Finger{id, Vec2{0.0f}};
    return id;
}

// Rebuilds the stick from the held scancodes. Opposite keys cancel out, and D together with the
// right arrow still counts as one push. W with D gives about (0.71, 0.71).
void SdlInputTranslator::update_stick(std::vector<InputEvent>& out) {
    auto held = [&](std::initializer_list<int> codes) {
        return std::any_of(codes.begin(), codes.end(), [&](int c) { return m_stick_keys.count(c) > 0; });
    };
    Vec2 v{0.0f};
    if (held({SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}))
        v.x += 1.0f;
    if (held({SDL_SCANCODE_A, SDL_SCANCODE_LEFT}))
        v.x -= 1.0f;
    if (held({SDL_SCANCODE_W, SDL_SCANCODE_UP}))
        v.y += 1.0f;
    if (held({SDL_SCANCODE_S, SDL_SCANCODE_DOWN}))
        v.y -= 1.0f;
    // A diagonal is no faster than a straight push, as with a real stick.
    if (v.x != 0.0f && v.y != 0.0f) {
        v *= 1.0f / std::sqrt(2.0f);
    }
    // An exact comparison is enough, since the same keys produce the same bits; an unchanged stick
    // sends nothing.
    if (v == m_stick) {
        return;
    }
    m_stick = v;
    InputEvent e;
    e.kind = InputEvent::Kind::Stick;
    e.stick = v;
    out.push_back(e);
}

// Stores both flags before asking paused() again, so a window event that leaves its answer as it
// was causes neither a second release nor another action.
PlatformAction SdlInputTranslator::focus_change(bool minimized, bool unfocused,
                                                std::vector<InputEvent>& out) {
    const bool was = paused();
    m_minimized = minimized;
    m_unfocused = unfocused;
    if (paused() == was) {
        return PlatformAction::None;
    }
    if (paused()) {
        // Keys and fingers lifted while another window has focus never report their release.
        release_all(out);
        return PlatformAction::Pause;
    }
    return PlatformAction::Resume;
}

// Ends all held input with ordinary release events, placed at the last known positions, so
// listeners need no special case for a pause.
void SdlInputTranslator::release_all(std::vector<InputEvent>& out) {
    for (const auto& [finger, state] : m_fingers) {
        InputEvent e;
        e.kind = InputEvent::Kind::PointerUp;
        e.pointer = state.pointer;
        e.position = state.position;
        out.push_back(e);
    }
    m_fingers.clear();
    // Index 0 is the left button, reported as pointer -1; 1 is right and 2 is middle, both
    // reported as mouse buttons.
    for (int b = 0; b < 3; ++b) {
        if (!m_mouse_down[b]) {
            continue;
        }
        m_mouse_down[b] = false;
        InputEvent e;
        e.position = m_mouse;
        e.pointer = -1;
        if (b == 0) {
            e.kind = InputEvent::Kind::PointerUp;
        } else {
            e.kind = InputEvent::Kind::MouseButton;
            e.button = b;
            e.down = false;
        }
        out.push_back(e);
    }
    for (const std::string& k : m_held_keys) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = k;
        e.down = false;
        out.push_back(e);
    }
    m_held_keys.clear();
    // Has to be emptied before update_stick(), which then sends a centred stick if it was pushed.
    m_stick_keys.clear();
    update_stick(out);
}

PlatformAction SdlInputTranslator::translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
    // This switch runs even while paused; otherwise the event that ends the pause would be dropped
    // with the rest.
    switch (ev.type) {
        case SDL_QUIT:
            return PlatformAction::Quit;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Each case changes one flag and passes the other through, so focus and
                    // visibility are tracked separately.
                    return focus_change(m_minimized, true, out);
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return focus_change(m_minimized, false, out);
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return focus_change(true, m_unfocused, out);
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    return focus_change(false, m_unfocused, out);
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // Positions keep using the old sizes until set_sizes() is called.
                    return PlatformAction::Resized;
                case SDL_WINDOWEVENT_CLOSE:
                    return PlatformAction::Quit;
                default:
                    return PlatformAction::None;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            return focus_change(true, m_unfocused, out);
        case SDL_APP_DIDENTERFOREGROUND:
            return focus_change(false, m_unfocused, out);
        default:
            break;
    }
    // What is done to a window in the background is not meant for the game (and would all
    // arrive at once when it comes back).
    if (paused()) {
        return PlatformAction::None;
    }
    switch (ev.type) {
        case SDL_MOUSEMOTION: {
            // SDL also reports touches as mouse events under this id. The finger cases handle
            // them, and taking both would make one touch two pointers.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) {
                return PlatformAction::None;
            }
            m_mouse = mouse_to_pixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            InputEvent e;
            e.kind = InputEvent::Kind::PointerMove;
            e.pointer = -1;
            e.position = m_mouse;
            out.push_back(e);
            return PlatformAction::None;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) {
                return PlatformAction::None;
            }
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            int b = -1;
            if (ev.button.button == SDL_BUTTON_LEFT)
                b = 0;
            if (ev.button.button == SDL_BUTTON_RIGHT)
                b = 1;
            if (ev.button.button == SDL_BUTTON_MIDDLE)
                b = 2;
            // Other buttons leave b at -1 and must be rejected before it is used as an index. A
            // button already in the reported state is skipped too, such as one let go after
            // release_all() had released it.
            if (b < 0 || m_mouse_down[b] == down) {
                return PlatformAction::None;
            }
            m_mouse_down[b] = down;
            m_mouse = mouse_to_pixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            InputEvent e;
            e.pointer = -1;
            e.position = m_mouse;
            if (b == 0) {
                e.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            } else {
                e.kind = InputEvent::Kind::MouseButton;
                e.button = b;
                e.down = down;
            }
            out.push_back(e);
            return PlatformAction::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                return PlatformAction::None;  // the mouse reported again as a finger
            }
            const bool is_down = ev.type == SDL_FINGERDOWN;
            const int id = finger_pointer(ev.tfinger.fingerId, is_down);
            if (id < -1) {
                return PlatformAction::None;  // a finger we never saw go down
            }
            InputEvent e;
            e.pointer = id;
            e.position = finger_to_pixels(ev.tfinger.x, ev.tfinger.y);
            e.kind = is_down                   ? InputEvent::Kind::PointerDown
                     : ev.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                               : InputEvent::Kind::PointerMove;
            // Erasing frees the pointer id for the next finger. Otherwise the position is kept,
            // because release_all() needs somewhere to report the lift.
            if (ev.type == SDL_FINGERUP) {
                m_fingers.erase(ev.tfinger.fingerId);
            } else {
                m_fingers[ev.tfinger.fingerId].position = e.position;
            }
            out.push_back(e);
            return PlatformAction::None;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) {
                return PlatformAction::None;
            }
            const bool down = ev.type == SDL_KEYDOWN;
            const std::string name = engine_key_name(ev.key.keysym.sym);
            // The set's own answer tells whether the state really changed, so a key-up arriving
            // after release_all() sends no second release.
            if (!name.empty() && (down ? m_held_keys.insert(name).second : m_held_keys.erase(name) > 0)) {
                InputEvent e;
                e.kind = InputEvent::Kind::Key;
                e.key = name;
                e.down = down;
                out.push_back(e);
            }
            // The stick goes by the key's place on the keyboard, not its name. On a French layout
            // the key in the W position is named "z" but still pushes up.
            const int code = ev.key.keysym.scancode;
            switch (code) {
                case SDL_SCANCODE_W:
                case SDL_SCANCODE_A:
                case SDL_SCANCODE_S:
                case SDL_SCANCODE_D:
                case SDL_SCANCODE_UP:
                case SDL_SCANCODE_DOWN:
                case SDL_SCANCODE_LEFT:
                case SDL_SCANCODE_RIGHT:
                    if (down) {
                        m_stick_keys.insert(code);
                    } else {
                        m_stick_keys.erase(code);
                    }
                    update_stick(out);
                    break;
                default:
                    break;
            }
            return PlatformAction::None;
        }
        default:
            return PlatformAction::None;
    }
}

}  // namespace pp
