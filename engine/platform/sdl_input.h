#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/vec.h"

union SDL_Event;

namespace pp {

// What a window event asks of the loop besides input.
enum class PlatformAction { None, Quit, Pause, Resume, Resized };

// Turns SDL events into the engine's input events: mouse and fingers into one pointer model
// (pixels of the drawable, origin bottom left), keys into lower-case names, WASD and the arrow
// keys into the on-screen stick, and focus changes into pause and resume. SDL also reports each
// touch as a mouse event (and can report the mouse as a touch); those copies are dropped, so a
// tap counts once.
class SdlInputTranslator {
  public:
    // The window's size in screen coordinates and its drawable size in pixels (larger on
    // high-DPI screens); mouse positions are scaled from one to the other.
    void set_sizes(const Vec2& window_size, const Vec2& drawable_size);
    PlatformAction translate(const SDL_Event& event, std::vector<InputEvent>& out);
    // Releases every held pointer, key and the stick (the window lost focus).
    void release_all(std::vector<InputEvent>& out);

    bool paused() const { return m_minimized || m_unfocused; }
    int held_finger_count() const { return static_cast<int>(m_fingers.size()); }

  private:
    Vec2 mouse_to_pixels(float x, float y) const;
    Vec2 finger_to_pixels(float x, float y) const;
    int finger_pointer(std::int64_t finger, bool create);
    void update_stick(std::vector<InputEvent>& out);
    PlatformAction focus_change(bool minimized, bool unfocused, std::vector<InputEvent>& out);

    Vec2 m_window{540.0f, 960.0f};
    Vec2 m_drawable{540.0f, 960.0f};
    struct Finger {
        int pointer = 0;
        Vec2 position{0.0f};
    };
    std::unordered_map<std::int64_t, Finger> m_fingers;  // by SDL finger id; pointers are 0, 1, 2 ...
    std::set<std::string> m_held_keys;
    std::set<int> m_stick_keys;  // physical keys (scancodes) that drive the stick
    bool m_mouse_down[3] = {false, false, false};
    Vec2 m_mouse{0.0f};
    Vec2 m_stick{0.0f};
    bool m_minimized = false;
    bool m_unfocused = false;
};

// The engine's name of an SDL key: SDL's name in lower case ("a", "left", "space", "return").
std::string engine_key_name(std::int32_t sdl_keycode);

}  // namespace pp
