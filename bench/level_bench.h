#pragma once

// What the level benchmarks share: a level loaded at its place in the chain, the headless
// simulated-seconds rate, and the window benchmarks' offscreen GL, frame loop and frame figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "scenes/scene_list.h"

namespace pp::bench {

inline constexpr double k_dt = 1.0 / 60.0;

// CPU time of all the process's threads so far, in milliseconds.
inline double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

inline void pointer(Engine& engine, InputEvent::Kind kind, const Vec2& at) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = at;
    engine.input().push(e);
}

// Where the main camera shows a point of the world.
inline Vec2 screen_point(Engine& engine, const Vec3& world) {
    const Vec3 s = Camera::main(engine)->world_to_screen_point(world);
    return Vec2{s.x, s.y};
}

// A tap: the finger down, `held` frames, the finger up.
inline void tap(Engine& engine, const Vec2& at, int held = 0) {
    pointer(engine, InputEvent::Kind::PointerDown, at);
    for (int i = 0; i < held; ++i) {
        engine.frame(k_dt);
    }
    pointer(engine, InputEvent::Kind::PointerUp, at);
}

// The tug-of-war arrow tapped four times a second: down on the first of every 15 frames, up on
// the next.
inline void tug_tap(Engine& engine, std::size_t frame) {
    const std::size_t f = frame % 15;
    if (f < 2) {
        pointer(engine, f == 0 ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp,
                Vec2{270.0f, 300.0f});
    }
}

// Presses a UI button as a player does; a refusal skips the benchmark with the reason.
inline bool press(benchmark::State& state, Engine& engine, const std::string& button) {
    std::string refused;
    if (!engine.system<UiSystem>().press(button, refused)) {
        state.SkipWithError(refused.c_str());
        return false;
    }
    return true;
}

// An engine with a fixed seed; a windowed one is 540 × 960 and draws the UI (unless NOUI is set,
// to see what the UI costs).
inline std::unique_ptr<Engine> make_engine(bool headless = true) {
    EngineOptions o;
    o.seed = 1;
    o.headless = headless;
    auto engine = std::make_unique<Engine>(o);
    if (!headless) {
        engine->set_screen_size(Vec2{540.0f, 960.0f});
        if (!std::getenv("NOUI")) {
            engine->system<UiRenderer>();
        }
    }
    return engine;
}

// Loads the level built by `build` as scene `scene` (the scenes before it are empty), past the
// tutorial, and runs its first frame unless `first_frame` is false.
inline void load_level(Engine& engine, int scene, const std::function<void(Engine&)>& build,
                       bool first_frame = true) {
    for (int k = 0; k < scene; ++k) {
        engine.scene_list().add("empty", [](Engine&) {});
    }
    engine.scene_list().add("level", build);
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(scene);
    if (first_frame) {
        engine.frame(k_dt);
    }
}

// Loads the game's own scene called `name`, with every scene of the game registered.
inline void load_named(Engine& engine, const std::string& name) {
    register_scenes(engine.scene_list());
    engine.load_scene_now(engine.scene_list().index_of(name).value_or(0));
}

inline std::unique_ptr<Engine> level_engine(int scene, const std::function<void(Engine&)>& build,
                                            bool headless = true) {
    auto engine = make_engine(headless);
    load_level(*engine, scene, build);
    return engine;
}

// Headless: each iteration `prepare` makes an engine with the level going (untimed; null once it
// has skipped the benchmark), then `play` runs `seconds` of it, timed. Counts simulated seconds
// per wall second.
inline void simulated_rate(benchmark::State& state, double seconds,
                           const std::function<std::unique_ptr<Engine>()>& prepare,
                           const std::function<void(Engine&)>& play) {
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<Engine> engine = prepare();
        if (!engine) {
            return;
        }
        state.ResumeTiming();
        play(*engine);
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// The 540 × 960 offscreen GL context of the window benchmarks, made current; null (and the
// benchmark skipped with the reason) where there is no GL.
inline OffscreenGl* window_gl(benchmark::State& state) {
    std::string reason;
    static const std::unique_ptr<OffscreenGl> context = OffscreenGl::create(540, 960, &reason);
    if (context) {
        context->bind();
    } else {
        state.SkipWithError(("no OpenGL: " + reason).c_str());
    }
    return context.get();
}

// Median and 99th-percentile frame, CPU of all threads per frame, and the last frame's draws.
inline void report_frames(benchmark::State& state, std::vector<double> ms, double cpu_before,
                          Engine& engine) {
    if (ms.empty()) {
        return;
    }
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    const RenderStats s = engine.system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
}

// Uploads meshes and glyphs over ten frames, then times a whole frame (update, pose, draw,
// glFinish) per iteration, `before(n)` giving frame n its input untimed, and reports the figures.
inline void time_window_frames(benchmark::State& state, Engine& engine, OffscreenGl& gl,
                               const std::function<void(std::size_t)>& before = {}) {
    for (int i = 0; i < 10; ++i) {
        engine.frame(k_dt);
        engine.render();
    }
    gl.finish();
    std::vector<double> ms;
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        if (before) {
            before(ms.size());
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(k_dt);
        engine.render();
        gl.finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report_frames(state, std::move(ms), cpu_before, engine);
}

}  // namespace pp::bench
