// The marbles level's frame time on software GL at 540 × 960: the pit, the marbles and the HUD
// with its power bar drawn into an offscreen framebuffer, a whole frame each iteration (update,
// draw, glFinish), while a careless player throws whenever the bar runs, so marbles fly and the
// camera follows them. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/marbles_window
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench/frame_stats.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/marbles/barpwr.h"
#include "scenes/marbles_scene.h"

namespace {

using namespace pp;

void BM_MarblesWindowFrame(benchmark::State& state) {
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
    for (int k = 0; k < 6; ++k) {
        engine.scene_list().add("empty", [](Engine&) {});
    }
    engine.scene_list().add("marbles", [](Engine& e) { build_marbles_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(6);
    engine.frame(1.0 / 60.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("btnstartlvl5", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    bench::FrameTimes frames;
    const double cpu_before = bench::process_cpu_ms();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (barpwr* bar = engine.find_object_of_type<barpwr>()) {
            bar->multicoins();
        }
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        frames.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["cpu_ms"] = (bench::process_cpu_ms() - cpu_before) / static_cast<double>(frames.size());
    state.counters["p50_ms"] = frames.quantile(0.5);
    state.counters["p99_ms"] = frames.quantile(0.99);
    const RenderStats s = engine.system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
}
// 900 frames: fifteen seconds of play, five throws.
BENCHMARK(BM_MarblesWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
