// The tug-of-war level's frame time on software GL at 540 × 960: the platforms, both teams pulling,
// the rope and the arrow panel drawn into an offscreen framebuffer, a whole frame each iteration
// (update, pose, draw, glFinish), while the arrow is tapped four times a second and the rope
// slides. Reports the median and 99th-percentile frame in milliseconds and the CPU of all threads
// per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/tugofwar_window
#include "bench/level_bench.h"
#include "scenes/tugofwar_scene.h"

namespace {

using namespace pp;

void BM_TugOfWarWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::level_engine(
        3, [](Engine& e) { build_tugofwar_scene(e); }, false);
    if (!bench::press(state, *engine, "btn_start")) {
        return;
    }
    bench::time_window_frames(state, *engine, *gl,
                              [&](std::size_t frame) { bench::tug_tap(*engine, frame); });
}
// 600 frames: ten seconds of the contest, with the first drop into the gap.
BENCHMARK(BM_TugOfWarWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
