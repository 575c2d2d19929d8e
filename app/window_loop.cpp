#include "app/window_loop.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "app/input_recorder.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include "app/screenshot.h"
#endif
#include "engine/audio/openal_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/url.h"
#include "engine/platform/window.h"
#include "engine/platform/window_pacer.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"

namespace pp {

namespace {

using Clock = std::chrono::steady_clock;

// A frame longer than this (a debugger stop, a dragged window) counts as this long, so the game
// does not jump ahead.
constexpr double k_max_frame = 0.25;
constexpr double k_time_epsilon = 1e-9;
const Color k_clear{0.08f, 0.09f, 0.11f, 1.0f};
#ifdef __EMSCRIPTEN__
// How early a browser's animation frame may come and still run the game's frame.
constexpr double k_browser_slack = 0.004;
#endif

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double seconds_since(Clock::time_point start, Clock::time_point t) {
    return std::chrono::duration<double>(t - start).count();
}

#ifndef __EMSCRIPTEN__
// Sleeping is only good to a millisecond or so; the last stretch is waited out awake, so a
// picture goes up when it is due and not a scheduler tick later.
void wait_until(Clock::time_point due) {
    constexpr auto k_awake = std::chrono::microseconds(1500);
    if (due - Clock::now() > k_awake) {
        std::this_thread::sleep_until(due - k_awake);
    }
    while (Clock::now() < due) {
        std::this_thread::yield();
    }
}
#endif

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

#ifdef __EMSCRIPTEN__
namespace {

// The sound clips not played yet are mixed a clip at a time between frames, once the picture is
// up: mixing them all before would hold the first frame back.
bool g_clips_waiting = true;

void mix_a_waiting_clip(void*) {
    g_clips_waiting = synth::mix_one_waiting();
}

// Called as the browser reports the tab hidden, while no frame runs: the sound stops then,
// not when the tab comes back and the frame loop hears of it.
int silence_hidden_tab(void* device, SDL_Event* ev) {
    if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_HIDDEN) {
        static_cast<OpenAlAudioDevice*>(device)->set_paused(true);
    }
    return 1;
}

}  // namespace
#endif

void WindowSession::attach(Engine& engine) {
    engine.set_audio(make_window_audio(engine.log(), &m_openal));
#ifdef __EMSCRIPTEN__
    if (m_openal) {
        SDL_AddEventWatch(silence_hidden_tab, m_openal);
    }
#endif
    engine.set_screen_size(m_window->drawable_size());
    engine.system<UiRenderer>();
    Url::set_opener(sdl_open_url);
    install_sdl_haptics();
}

double event_time(double start, double length, std::uint32_t now_ms, std::uint32_t stamp_ms) {
    // In unsigned arithmetic, so that the tick counter's wrap costs nothing; a stamp after `now`
    // (the event came while the frame was being set up) is the frame's end.
    const std::uint32_t before = now_ms - stamp_ms;
    const double ago = before > 0x80000000u ? 0.0 : static_cast<double>(before) / 1000.0;
    return start + std::max(0.0, length - ago);
}

bool software_renderer(const std::string& name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SWR", "lavapipe", "SwiftShader"}) {
        if (name.find(soft) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string format_frame_records(const std::vector<FrameRecord>& records) {
    std::string out = "interval_ms update_ms draw_ms finish_ms wait_ms swap_ms world_scale\n";
    char line[160];
    double previous = records.empty() ? 0.0 : records.front().shown;
    for (const FrameRecord& r : records) {
        std::snprintf(line, sizeof(line), "%.3f %.3f %.3f %.3f %.3f %.3f %.2f\n", (r.shown - previous) * 1e3,
                      r.update_ms, r.draw_ms, r.finish_ms, r.wait_ms, r.swap_ms,
                      static_cast<double>(r.world_scale));
        out += line;
        previous = r.shown;
    }
    return out;
}

// One window session's frame loop, a frame per step: the desktop calls steps back to back, the
// browser once per animation frame.
struct WindowSession::Loop {
    Loop(WindowSession& session, Engine& engine, const Options& options, ScriptPlayer* script);
    std::optional<int> step();
    void sync_sizes();
    void draw();

    WindowSession& s;
    Engine& engine;
    const Options& o;
    ScriptPlayer* script;
    const bool screenshot;
    // A player's game holds while its window is in the background. A run of a set length (a
    // script, a measurement) gets the pause moments too but keeps going, so it always ends.
    const bool hold_when_paused;
    const double fixed_dt;
    // Pictures, and in a browser scripted runs, step the fixed frame time: they must give the
    // same run as the headless one whatever the machine's speed.
    const bool fixed_steps;
    SdlInputTranslator translator;
    std::vector<InputEvent> events;
    std::string error;
    bool paused = false;
    const Clock::time_point started = Clock::now();
    Clock::time_point last = started;
    RenderSystem& renderer;
    bool auto_scale = false;
    float world_scale = 1.0f;
    DynamicResolution resolution;
    FramePacer pacer{1.0 / 60.0};
    int shown_scene = -1;
    int trim_after = 0;
};

WindowSession::Loop::Loop(WindowSession& session, Engine& e, const Options& options, ScriptPlayer* sp)
    : s(session),
      engine(e),
      o(options),
      script(sp),
      screenshot(!options.screenshot.empty()),
      hold_when_paused(!screenshot && !options.seconds_given),
      fixed_dt(1.0 / static_cast<double>(options.fps)),
#ifdef __EMSCRIPTEN__
      fixed_steps(screenshot || sp != nullptr),
#else
      fixed_steps(screenshot),
#endif
      renderer(e.system<RenderSystem>()),
      resolution(DynamicResolution::floor_for(session.m_window->drawable_size()), 1e3 / 60.0) {
    // A picture is taken at the full size unless a scale is asked for: it must not depend on
    // how fast the machine was. On a software rasteriser a small world costs more than it saves:
    // the draw waits for the world's picture before scaling it up, and the scaling is a pass over
    // every pixel (at 1080 x 1920 and half scale, 21 ms of drawing and rasterising against 17 ms
    // at the full size), so there the world is drawn at the full size unless asked otherwise.
    auto_scale = o.render_scale <= 0.0f && !screenshot &&
                 (o.render_scale_auto || !software_renderer(s.m_window->renderer_name()));
    world_scale = o.render_scale > 0.0f ? o.render_scale : 1.0f;
}

void WindowSession::Loop::sync_sizes() {
#ifdef __EMSCRIPTEN__
    s.m_window->fit_to_page();
#endif
    const Vec2 drawable = s.m_window->drawable_size();
    translator.set_sizes(s.m_window->size(), drawable);
    engine.set_screen_size(drawable);
    if (auto_scale) {
        resolution.set_floor(DynamicResolution::floor_for(drawable));
    }
}

void WindowSession::Loop::draw() {
    sync_sizes();
    renderer.set_world_scale(world_scale);
    s.m_window->begin_frame(k_clear);
    engine.render();
}

std::optional<int> WindowSession::Loop::step() {
    const auto top = Clock::now();
#ifdef __EMSCRIPTEN__
    // The browser calls at its display's rate; a game that asks for fewer frames skips calls
    // until its frame is due.
    if (!screenshot) {
        const double now = seconds_since(started, top);
        if (pacer.due(now) - now > k_browser_slack) {
            return std::nullopt;
        }
    }
#endif
    // The coming frame spans the game time from now to now + dt and stands for the wall time
    // since the last one: an event is placed in it by how long before this call it arrived.
    const double frame_start = engine.unscaled_time();
    const double coming = fixed_steps ? fixed_dt : std::min(seconds_since(last, top), k_max_frame);
    const Uint32 ticks = SDL_GetTicks();
    SDL_Event ev;
    [[maybe_unused]] bool pause_moment = false;
    while (s.m_window->poll(ev)) {
        events.clear();
        const PlatformAction action = translator.translate(ev, events);
        if (action == PlatformAction::Quit) {
            return 0;
        }
        if (screenshot) {
            continue;  // a picture depends on the script alone, not on the desktop
        }
        const double at = event_time(frame_start, coming, ticks, ev.common.timestamp);
        for (InputEvent& e : events) {
            e.time = at;
            engine.input().push(std::move(e));
        }
        if ((action == PlatformAction::Pause || action == PlatformAction::Resume) &&
            paused != (action == PlatformAction::Pause)) {
            paused = action == PlatformAction::Pause;
            pause_moment = true;
            if (s.m_openal) {
                s.m_openal->set_paused(paused);
            }
            engine.set_paused(paused);
        }
    }
    if (paused && hold_when_paused) {
        // The game does not run behind another window; keep the last picture up.
        draw();
        s.m_window->present();
#ifndef __EMSCRIPTEN__
        SDL_WaitEventTimeout(nullptr, 100);
#endif
        last = Clock::now();
        return std::nullopt;
    }

    double dt = coming;
#ifdef __EMSCRIPTEN__
    // A browser runs no frames behind a hidden tab, so its pause and resume arrive together when
    // the tab is back: the time away is not game time.
    if (pause_moment && !fixed_steps) {
        dt = std::min(dt, fixed_dt);
    }
#endif
    last = top;
    if (screenshot && engine.unscaled_time() + k_time_epsilon >= o.screenshot_at) {
#ifdef __EMSCRIPTEN__
        return fail("--screenshot is not available in the browser", 2);
#else
        draw();
        Picture pic;
        pic.rgba = s.m_window->read_pixels(pic.width, pic.height);
        if (pic.rgba.empty()) {
            return fail("cannot read back the drawn picture", 1);
        }
        if (!write_png(o.screenshot, pic, error)) {
            return fail(error, 1);
        }
        return 0;
#endif
    }
    if (o.seconds_given && engine.unscaled_time() + k_time_epsilon >= o.seconds) {
        return 0;
    }
    sync_sizes();
    if (script && !script->feed(engine, engine.unscaled_time() + dt, error)) {
        return fail(error, 2);
    }
    if (s.m_recorder) {
        s.m_recorder->before_frame(dt);
    }
    engine.frame(dt);
    if (s.m_crash) {
        s.m_crash->after_frame();
    }
    if (screenshot) {
        return std::nullopt;  // only the captured frame is drawn
    }
    const auto updated = Clock::now();
    FrameRecord rec;
    rec.world_scale = world_scale;
    draw();
    const auto drawn = Clock::now();
    // The whole picture is made before its turn comes, so the swap only presents it and the
    // time it took is known when choosing the next frame's scale.
    s.m_window->finish();
    const auto ready = Clock::now();
    if (auto_scale) {
        world_scale = resolution.update(ms_between(top, ready));
    }

    const int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
    pacer.set_period(1.0 / static_cast<double>(fps));
#ifdef __EMSCRIPTEN__
    // The browser shows the picture when this call returns; the schedule counts from its start.
    const auto call = ready;
    s.m_window->present();
    const auto returned = Clock::now();
    pacer.presented(seconds_since(started, top), seconds_since(started, top));
    if (g_clips_waiting) {
        emscripten_async_call(mix_a_waiting_clip, nullptr, 0);
    }
#else
    const double due = pacer.due(seconds_since(started, ready));
    wait_until(started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(due)));
    const auto call = Clock::now();
    s.m_window->present();
    const auto returned = Clock::now();
    pacer.presented(seconds_since(started, call), seconds_since(started, returned));

    // Loading a scene and the driver building its shaders leave freed memory behind; once the
    // scene is up it goes back to the system instead of staying resident all level long.
    if (engine.active_scene_index() != shown_scene) {
        shown_scene = engine.active_scene_index();
        trim_after = 3;
    } else if (trim_after > 0 && --trim_after == 0) {
        malloc_trim(0);
    }
#endif

    rec.shown = seconds_since(started, returned);
    rec.update_ms = ms_between(top, updated);
    rec.draw_ms = ms_between(updated, drawn);
    rec.finish_ms = ms_between(drawn, ready);
    rec.wait_ms = ms_between(ready, call);
    rec.swap_ms = ms_between(call, returned);
    s.m_records.push_back(rec);
    return std::nullopt;
}

WindowSession::~WindowSession() {
#ifdef __EMSCRIPTEN__
    if (m_openal) {
        SDL_DelEventWatch(silence_hidden_tab, m_openal);
    }
#endif
    Url::set_opener(nullptr);
}

void WindowSession::begin(Engine& engine, const Options& o, ScriptPlayer* script) {
    m_records.clear();
    m_loop = std::make_unique<Loop>(*this, engine, o, script);
}

std::optional<int> WindowSession::step() {
    return m_loop->step();
}

int WindowSession::end(int status, const Options& o) {
    m_loop.reset();
    if (!o.frame_times.empty()) {
        std::ofstream out(o.frame_times, std::ios::binary | std::ios::trunc);
        out << format_frame_records(m_records);
        out.close();
        if (!out) {
            status = fail("cannot write the frame times to " + quote_text(o.frame_times),
                          status == 0 ? 1 : status);
        }
    }
    return status;
}

int WindowSession::run(Engine& engine, const Options& o, ScriptPlayer* script) {
    begin(engine, o, script);
    std::optional<int> status;
    while (!(status = step())) {
    }
    return end(*status, o);
}

}  // namespace pp
