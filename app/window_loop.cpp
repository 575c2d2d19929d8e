#include "app/window_loop.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/input_recorder.h"
#include "app/screenshot.h"
#include "engine/audio/openal_audio_device.h"
#include "engine/platform/haptics.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/url.h"
#include "engine/platform/window.h"
#include "engine/render/ui/ui_renderer.h"

namespace pp {

namespace {

using Clock = std::chrono::steady_clock;

// A frame longer than this (a debugger stop, a dragged window) counts as this long, so the game
// does not jump ahead.
constexpr double k_max_frame = 0.25;
constexpr double k_time_epsilon = 1e-9;
const Color k_clear{0.08f, 0.09f, 0.11f, 1.0f};

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "playground-peril: %s\n", message.c_str());
    return status;
}

}  // namespace

std::unique_ptr<WindowSession> WindowSession::open(const Options& o, std::string& error,
                                                   const std::string& title) {
    // Touches are routed as touches; SDL's mouse copies of them are dropped by the translator,
    // and the mouse is not also turned into touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    WindowOptions wo;
    wo.title = title;
    wo.width = o.width;
    wo.height = o.height;
    // Screenshots step a fixed frame time; waiting for the display would only slow them.
    wo.vsync = o.screenshot.empty();
    wo.allow_offscreen = !o.screenshot.empty();
    std::unique_ptr<WindowSession> s(new WindowSession());
    s->m_window = Window::open(wo, error);
    if (!s->m_window) {
        return nullptr;
    }
    return s;
}

WindowSession::~WindowSession() {
    Url::set_opener(nullptr);
}

void WindowSession::attach(Engine& engine) {
    engine.set_audio(make_window_audio(engine.log(), &m_openal));
    engine.set_screen_size(m_window->drawable_size());
    engine.system<UiRenderer>();
    Url::set_opener(sdl_open_url);
    install_sdl_haptics();
}

int WindowSession::run(Engine& engine, const Options& o, ScriptPlayer* script) {
    const bool screenshot = !o.screenshot.empty();
    // A player's game holds while its window is in the background. A run of a set length (a
    // script, a measurement) gets the pause moments too but keeps going, so it always ends.
    const bool hold_when_paused = !screenshot && !o.seconds_given;
    const double fixed_dt = 1.0 / static_cast<double>(o.fps);
    SdlInputTranslator translator;
    std::vector<InputEvent> events;
    std::string error;
    bool paused = false;
    auto last = Clock::now();
    auto next_frame = last;

    auto sync_sizes = [&] {
        const Vec2 drawable = m_window->drawable_size();
        translator.set_sizes(m_window->size(), drawable);
        engine.set_screen_size(drawable);
    };
    auto draw = [&] {
        sync_sizes();
        m_window->begin_frame(k_clear);
        engine.render();
    };

    for (;;) {
        SDL_Event ev;
        while (m_window->poll(ev)) {
            events.clear();
            const PlatformAction action = translator.translate(ev, events);
            if (action == PlatformAction::Quit) {
                return 0;
            }
            if (screenshot) {
                continue;  // a picture depends on the script alone, not on the desktop
            }
            for (InputEvent& e : events) {
                engine.input().push(std::move(e));
            }
            if ((action == PlatformAction::Pause || action == PlatformAction::Resume) &&
                paused != (action == PlatformAction::Pause)) {
                paused = action == PlatformAction::Pause;
                if (m_openal) {
                    m_openal->set_paused(paused);
                }
                engine.set_paused(paused);
            }
        }
        if (paused && hold_when_paused) {
            // The game does not run behind another window; keep the last picture up.
            draw();
            m_window->present();
            SDL_WaitEventTimeout(nullptr, 100);
            last = next_frame = Clock::now();
            continue;
        }

        double dt = fixed_dt;
        const auto now = Clock::now();
        if (!screenshot) {
            dt = std::min(std::chrono::duration<double>(now - last).count(), k_max_frame);
        }
        last = now;
        if (screenshot && engine.unscaled_time() + k_time_epsilon >= o.screenshot_at) {
            draw();
            Picture pic;
            pic.rgba = m_window->read_pixels(pic.width, pic.height);
            if (pic.rgba.empty()) {
                return fail("cannot read back the drawn picture", 1);
            }
            if (!write_png(o.screenshot, pic, error)) {
                return fail(error, 1);
            }
            return 0;
        }
        if (o.seconds_given && engine.unscaled_time() + k_time_epsilon >= o.seconds) {
            return 0;
        }
        sync_sizes();
        if (script && !script->feed(engine, engine.unscaled_time() + dt, error)) {
            return fail(error, 2);
        }
        if (m_recorder) {
            m_recorder->before_frame(dt);
        }
        engine.frame(dt);
        if (m_crash) {
            m_crash->after_frame();
        }
        if (screenshot) {
            continue;  // only the captured frame is drawn
        }
        draw();
        m_window->present();

        // Without a display that paces the swap (or with a faster one), hold the target rate:
        // frames are due one period apart, and a late frame does not make the next ones hurry.
        const int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / static_cast<double>(fps)));
        next_frame += period;
        const auto after = Clock::now();
        if (next_frame < after - period) {
            next_frame = after;
        } else if (next_frame > after) {
            std::this_thread::sleep_until(next_frame);
        }
    }
}

}  // namespace pp
