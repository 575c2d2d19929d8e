// The dalgona level's frame time on software GL at 540 × 960: the opened box with its candy, the
// needle carving in short strokes and the countdown drawn into an offscreen framebuffer, a whole
// frame each iteration (update, pose, draw, glFinish). Reports the median and 99th-percentile frame
// in milliseconds and the CPU of all threads per frame. For the budget of DESIGN.md run it on two
// cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/dalgona_window
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "scenes/dalgona_scene.h"

namespace {

using namespace pp;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void pointer(Engine& engine, InputEvent::Kind kind, const Vec2& at) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = at;
    engine.input().push(e);
}

void BM_DalgonaWindowFrame(benchmark::State& state) {
    std::string why;
    static std::unique_ptr<OffscreenGl> gl = OffscreenGl::create(540, 960, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->bind();
    EngineOptions o;
    o.seed = 1;
    o.headless = false;
    Engine engine(o);
    engine.set_screen_size(Vec2{540.0f, 960.0f});
    if (!std::getenv("NOUI"))
        engine.system<UiRenderer>();
    engine.scene_list().add("boot", [](Engine&) {});
    engine.scene_list().add("dalgona", [](Engine& e) { build_dalgona_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(1);
    engine.frame(1.0 / 60.0);
    // Choose a box and start, as a player does.
    const Vec3 box = engine.find_by_name("box1")->transform().position();
    const Vec3 p = Camera::main(engine)->world_to_screen_point(box);
    pointer(engine, InputEvent::Kind::PointerDown, Vec2{p.x, p.y});
    engine.frame(1.0 / 60.0);
    pointer(engine, InputEvent::Kind::PointerUp, Vec2{p.x, p.y});
    engine.simulate(2.0, 1.0 / 60.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("btn_start_game", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    const double cpu_before = process_cpu_ms();
    const Vec2 finger{270.0f, 300.0f};
    for (auto _ : state) {
        // Strokes of 2 s with 0.3 s rests, so the candy lasts the whole measurement.
        const std::size_t in_cycle = ms.size() % 138;
        if (in_cycle == 0) {
            pointer(engine, InputEvent::Kind::PointerDown, finger);
        } else if (in_cycle == 120) {
            pointer(engine, InputEvent::Kind::PointerUp, finger);
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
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
// 600 frames: ten seconds of carving.
BENCHMARK(BM_DalgonaWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
