/*
 * Creates the SDL window with its OpenGL context, frames the drawing done in it, and connects
 * SDL's haptics and URL opening to the engine. Window::open builds everything in a fixed order,
 * and the destructor takes it down in reverse, also after a context failure. A frame goes through
 * begin_frame, the caller's drawing and present; read_pixels belongs before present, since a swap
 * leaves the back buffer undefined. Browser builds size the canvas through fit_to_page, and
 * drawable_size reads that size back.
 */
#include "engine/platform/window.h"

#include "engine/render/gl/gl_api.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>
#endif

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/platform/haptics.h"
#include "engine/platform/url.h"

namespace pp {

// Returns null with a reason in error on failure. On success the new context is current on the
// calling thread, so GL calls can follow at once.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string_view(driver) == "offscreen";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // SDL may settle on its offscreen driver when no display answers, which would leave the game
    // running unseen. It is accepted only if the options allow it or the environment names it.
    if (offscreen && !o.allow_offscreen && !(asked && std::string_view(asked) == "offscreen")) {
        error = "there is no display to open a window on";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // The page is the window: it is sized to the browser's viewport, not resized by the player.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    std::unique_ptr<Window> w(new Window());
    w->m_offscreen = offscreen;
    w->m_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
    if (!w->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
#ifdef __EMSCRIPTEN__
        error = std::string("cannot create a WebGL 2 context: ") + SDL_GetError();
#else
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
#endif
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
#ifdef __EMSCRIPTEN__
    // Sizes the canvas before the first frame; the stored sizes then let later calls detect a
    // change.
    w->fit_to_page();
#else
    // epoxy packs the version as major times ten plus minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
#endif
#ifdef __EMSCRIPTEN__
    // The browser shows a picture per animation frame, which is its display's rate.
    w->m_vsync = true;
#else
    // m_vsync records what was obtained, not what was asked: it stays false when the driver
    // refuses the interval. Without a request, the interval is set to 0 explicitly because the
    // driver's default may differ.
    w->m_vsync = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
#endif
    if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        w->m_renderer = r;
    }
#ifdef __EMSCRIPTEN__
    // WebGL names itself only; the driver beneath (a software one such as SwiftShader included)
    // is behind an extension, where the browser allows it.
    char unmasked[256] = {};
    EM_ASM(
        {
            const ext = GLctx && GLctx.getExtension('WEBGL_debug_renderer_info');
            const name = ext ? GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) : null;
            if (name) {
                stringToUTF8(String(name), $0, $1);
            }
        },
        unmasked, static_cast<int>(sizeof(unmasked)));
    // The buffer stays empty when the extension or the name is unavailable, and the plain
    // GL_RENDERER text is kept.
    if (unmasked[0] != '\0') {
        w->m_renderer = unmasked;
    }
#endif
    return w;
}

Window::~Window() {
    // A rumble device opened for this window goes with it.
    Haptics::set_device(nullptr);
    // The device has to go before its subsystem stops, because its destructor still calls SDL to
    // close the pad or haptic handle.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    // Either handle can be null here when open() gave up halfway. The context goes before the
    // window it was made for.
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last user of SDL lets it free what it set up behind the scenes (its D-Bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

// Screen coordinates, the unit of SDL's mouse positions. On a high-DPI screen a 540 by 960 window
// may have a drawable of 1080 by 1920.
Vec2 Window::size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

// Pixels, the unit glViewport and glReadPixels work in.
Vec2 Window::drawable_size() const {
    int w = 0;
    int h = 0;
#ifdef __EMSCRIPTEN__
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    SDL_GL_GetDrawableSize(m_window, &w, &h);
#endif
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

#ifdef __EMSCRIPTEN__
// Returns true only when the size or the pixel ratio changed, so it can be called repeatedly and
// the canvas is touched only when needed. A page of 1920 by 1080 at ratio 2 gives floor(607.5) =
// 607 by 1080 in CSS units and a canvas of 1214 by 2160 pixels.
bool Window::fit_to_page() {
    double page_w = 0.0;
    double page_h = 0.0;
    emscripten_get_element_css_size("#page", &page_w, &page_h);
    const double ratio = emscripten_get_device_pixel_ratio();
    // A phone's portrait layout: on a landscape screen it is letterboxed, not stretched.
    double w = page_w;
    const double h = page_h;
    if (w > h) {
        w = std::floor(h * 9.0 / 16.0);
    }
    // A page not laid out yet can measure 0; at least 1 keeps the canvas from having an empty
    // side.
    const int css_w = std::max(1, static_cast<int>(w));
    const int css_h = std::max(1, static_cast<int>(h));
    // The ratio is compared too, since browser zoom or a move to another screen can change the
    // pixel count while the CSS size stays the same.
    if (css_w == m_css_w && css_h == m_css_h && ratio == m_pixel_ratio) {
        return false;
    }
    m_css_w = css_w;
    m_css_h = css_h;
    m_pixel_ratio = ratio;
    // SDL is told first and the canvas set afterwards, so the pixel and CSS sizes computed here
    // are the ones that stand.
    SDL_SetWindowSize(m_window, css_w, css_h);
    emscripten_set_canvas_element_size("#canvas", static_cast<int>(std::lround(css_w * ratio)),
                                       static_cast<int>(std::lround(css_h * ratio)));
    emscripten_set_element_css_size("#canvas", css_w, css_h);
    return true;
}
#endif

bool Window::poll(SDL_Event& event) {
    return SDL_PollEvent(&event) != 0;
}

// Reads the drawable size every frame, so a resize takes effect without separate handling.
void Window::begin_frame(const Color& clear) {
    const Vec2 d = drawable_size();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(d.x), static_cast<GLsizei>(d.y));
    // glClear obeys the scissor box and the colour and depth masks. Any of these left over from
    // earlier drawing would keep old contents in part of the frame.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
#ifdef __EMSCRIPTEN__
    // OpenGL ES has only the float form of this call.
    glClearDepthf(1.0f);
#else
    glClearDepth(1.0);
#endif
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// With a swap interval of 1 this may block until the display's next refresh.
void Window::present() {
    SDL_GL_SwapWindow(m_window);
}

void Window::finish() {
#ifndef __EMSCRIPTEN__
    // A browser presents when the frame's callback returns; waiting here would only stall it.
    glFinish();
#endif
}

// Returns tightly packed RGBA, four bytes a pixel. The result is empty for a zero-sized drawable
// or a GL error, though width and height are set even then, so callers must test the vector.
std::vector<std::uint8_t> Window::read_pixels(int& width, int& height) const {
    const Vec2 d = drawable_size();
    width = static_cast<int>(d.x);
    height = static_cast<int>(d.y);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (rows.empty()) {
        return rows;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
#ifndef __EMSCRIPTEN__
    // The finished but not yet presented picture is in the back buffer.
    glReadBuffer(GL_BACK);
#endif
    // Rows must be unpadded to fit the buffer. With an alignment of 8 left set, a row of 3 pixels
    // would take 16 bytes instead of 12 and GL would write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) {
        return {};
    }
    // GL reads bottom row first; pictures are stored top row first.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> flipped(rows.size());
    // With a height of 4, output row 0 comes from GL row 3 and output row 3 from GL row 0.
    for (int y = 0; y < height; ++y) {
        std::copy_n(
            rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * stride),
            stride, flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride));
    }
    return flipped;
}

namespace {

// Owns the pad it is given and closes it on destruction, so nobody else may close that handle.
class SdlRumble final : public HapticDevice {
  public:
    explicit SdlRumble(SDL_GameController* pad) : m_pad(pad) {}
    ~SdlRumble() override { SDL_GameControllerClose(m_pad); }
    // Strengths are for the low and high frequency motors, out of 0xFFFF, and the last number is
    // milliseconds. SDL returns 0 on success, hence the comparison. Every kind but Success gets
    // the strong pulse.
    bool pulse(HapticKind kind) override {
        // A light short tick for progress, a heavy longer buzz for a warning.
        return kind == HapticKind::Success ? SDL_GameControllerRumble(m_pad, 0x3000, 0x6000, 40) == 0
                                           : SDL_GameControllerRumble(m_pad, 0xC000, 0xFFFF, 160) == 0;
    }
    const char* name() const override { return "game controller rumble"; }

  private:
    SDL_GameController* m_pad;
};

// Owns its haptic handle. SDL_HapticRumbleInit must have succeeded on it beforehand, or SDL
// refuses to play the rumble.
class SdlHapticDevice final : public HapticDevice {
  public:
    explicit SdlHapticDevice(SDL_Haptic* h) : m_haptic(h) {}
    ~SdlHapticDevice() override { SDL_HapticClose(m_haptic); }
    bool pulse(HapticKind kind) override {
        // Strength runs from 0 to 1 here, with the same two durations as the controller.
        return kind == HapticKind::Success ? SDL_HapticRumblePlay(m_haptic, 0.35f, 40) == 0
                                           : SDL_HapticRumblePlay(m_haptic, 1.0f, 160) == 0;
    }
    const char* name() const override { return "haptic device"; }

  private:
    SDL_Haptic* m_haptic;
};

}  // namespace

// Has the shape of Url::Opener and does no checking of its own; Url::open vets an address before
// its opener sees it.
bool sdl_open_url(const std::string& address, std::string& error) {
#ifdef __EMSCRIPTEN__
    // A new tab, never this one, and the page it shows gets no hold on the game's.
    const int opened = EM_ASM_INT(
        {
            const tab = window.open(UTF8ToString($0), "_blank");
            if (!tab) {
                return 0;
            }
            tab.opener = null;
            return 1;
        },
        address.c_str());
    // A popup blocker makes window.open return null, which arrives here as 0.
    if (!opened) {
        error = "the browser did not open a new tab";
        return false;
    }
    return true;
#elif defined(__linux__)
    // Not SDL_OpenURL: its launcher keeps every file the game has open.
    return Url::launch("xdg-open", address, error);
#else
    if (SDL_OpenURL(address.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
#endif
}

// Picks one device among those connected at the time of the call: the first controller with
// rumble, otherwise the first haptic device that can play it. If neither exists, set_device is not
// called. The subsystems stay running for the chosen device until the window's destructor stops
// them.
void install_sdl_haptics() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) {
                continue;
            }
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
                if (SDL_GameControllerHasRumble(pad)) {
                    // Ownership of the pad passes to the device object, so the close below is only
                    // for pads that were turned down.
                    Haptics::set_device(std::make_unique<SdlRumble>(pad));
                    return;
                }
                SDL_GameControllerClose(pad);
            }
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        for (int i = 0; i < SDL_NumHaptics(); ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h) {
                continue;
            }
            // Support alone is not enough: the rumble effect must also be set up here, and a
            // device that fails either step is closed and the next one tried.
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                Haptics::set_device(std::make_unique<SdlHapticDevice>(h));
                return;
            }
            SDL_HapticClose(h);
        }
    }
}

}  // namespace pp
