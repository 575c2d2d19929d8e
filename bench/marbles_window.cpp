// The marbles level's frame time on software GL at 540 × 960: the pit, the marbles and the HUD
// with its power bar drawn into an offscreen framebuffer, a whole frame each iteration (update,
// draw, glFinish), while a careless player throws whenever the bar runs, so marbles fly and the
// camera follows them. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/marbles_window
#include "bench/level_bench.h"
#include "game/marbles/barpwr.h"
#include "scenes/marbles_scene.h"

namespace {

using namespace pp;

void BM_MarblesWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::level_engine(6, build_marbles_scene, false);
    if (!bench::press(state, *engine, "btnstartlvl5")) {
        return;
    }
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t) {
        if (barpwr* bar = engine->find_object_of_type<barpwr>()) {
            bar->multicoins();
        }
    });
}
// 900 frames: fifteen seconds of play, five throws.
BENCHMARK(BM_MarblesWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
