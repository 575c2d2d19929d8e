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
#include <utility>

#include "bench/level_bench.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/ui/ui_system.h"
#include "game/marbles/barpwr.h"
#include "scenes/marbles_scene.h"

namespace {

using namespace pp;

void BM_MarblesWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto owned = bench::level_engine(6, build_marbles_scene, false);
    Engine& engine = *owned;
    engine.system<UiRenderer>();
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
    const double cpu_per_frame = (bench::process_cpu_ms() - cpu_before) / static_cast<double>(frames.size());
    const RenderStats drawn = engine.system<RenderSystem>().last_stats();
    const std::pair<const char*, double> counters[] = {{"cpu_ms", cpu_per_frame},
                                                       {"p50_ms", frames.quantile(0.5)},
                                                       {"p99_ms", frames.quantile(0.99)},
                                                       {"draws", static_cast<double>(drawn.draw_calls)},
                                                       {"tris", static_cast<double>(drawn.triangles)}};
    for (const auto& [name, value] : counters) {
        state.counters[name] = value;
    }
}
// 900 frames: fifteen seconds of play, five throws.
BENCHMARK(BM_MarblesWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
