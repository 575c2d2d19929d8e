#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.h"

struct SDL_Window;
union SDL_Event;

namespace pp {

struct WindowOptions {
    std::string title = "Playground Peril";
    int width = 540;  // screen coordinates
    int height = 960;
    bool vsync = true;
    // Without a display SDL falls back to drawing off screen. That serves pictures (screenshots,
    // tests) but a player would get a game nobody can see, so it is refused unless allowed here
    // or asked for with SDL_VIDEODRIVER=offscreen.
    bool allow_offscreen = false;
};

// The game's window: an SDL window with an OpenGL 3.3 core context, resizable and high-DPI
// aware. One per process.
class Window {
  public:
    // Opens the window; nothing and a one-line reason when there is no display or no GL 3.3.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size in screen coordinates, and of the drawable in pixels (larger on high-DPI screens).
    Vec2 size() const;
    Vec2 drawable_size() const;
    bool vsync() const { return m_vsync; }
    const std::string& renderer_name() const { return m_renderer; }
    bool offscreen() const { return m_offscreen; }

    bool poll(SDL_Event& event);
    // Sets the viewport to the drawable and clears colour and depth.
    void begin_frame(const Color& clear);
    void present();
    // Waits until everything drawn so far is on the picture (for timing).
    void finish();
    // Reads the drawn (back) buffer as RGBA rows from the top; empty on failure.
    std::vector<std::uint8_t> read_pixels(int& width, int& height) const;

#ifdef __EMSCRIPTEN__
    // Sizes the canvas to the page's viewport at the device's pixel ratio (a portrait frame,
    // letterboxed on a landscape screen); true when the size changed.
    bool fit_to_page();
#endif

  private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_vsync = false;
    bool m_offscreen = false;
    std::string m_renderer;
#ifdef __EMSCRIPTEN__
    int m_css_w = 0;
    int m_css_h = 0;
    double m_pixel_ratio = 0.0;
#endif
};

// The SDL browser launcher for Url::open. SDL reports success even when no launcher exists, so
// the launcher's presence is checked first.
bool sdl_open_url(const std::string& address, std::string& error);

// Installs a game controller's rumble or a haptic device, if one is attached, for Haptics.
void install_sdl_haptics();

}  // namespace pp
