// The tug-of-war level's frame time on software GL at 540 × 960: the platforms, both teams pulling,
// the rope and the arrow panel drawn into an offscreen framebuffer, a whole frame each iteration
// (update, pose, draw, glFinish), while the arrow is tapped four times a second and the rope
// slides. Reports the median and 99th-percentile frame in milliseconds and the CPU of all threads
// per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/tugofwar_window
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "scenes/tugofwar_scene.h"

namespace {

using namespace pp;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void BM_TugOfWarWindowFrame(benchmark::State& state) {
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
    engine.system<UiRenderer>();
    engine.scene_list().add("boot", [](Engine&) {});
    engine.scene_list().add("redlight", [](Engine&) {});
    engine.scene_list().add("kickfight", [](Engine&) {});
    engine.scene_list().add("tugofwar", [](Engine& e) { build_tugofwar_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(3);
    engine.frame(1.0 / 60.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("btn_start", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    InputEvent tap;
    tap.pointer = -1;
    tap.position = Vec2{270.0f, 300.0f};
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        const std::size_t f = ms.size() % 15;
        if (f < 2) {
            tap.kind = f == 0 ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            engine.input().push(tap);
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
// 600 frames: ten seconds of the contest, with the first drop into the gap.
BENCHMARK(BM_TugOfWarWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
