// The red-light level's frame time on software GL at 540 × 960: the world, the 45 contestants
// and the HUD drawn into an offscreen framebuffer, a whole frame each iteration (update, pose,
// draw, glFinish), while the runner runs through green and the doll turns at red. Reports the
// median and 99th-percentile frame in milliseconds and the CPU of all threads per frame. For the
// budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/redlight_window
#include "bench/level_bench.h"
#include "scenes/redlight_scene.h"

namespace {

using namespace pp;

void BM_RedLightWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::level_engine(
        1, [](Engine& e) { build_redlight_scene(e); }, false);
    // Start as a player does, so the tutorial and start panel are gone.
    if (!bench::press(state, *engine, "Okay")) {
        return;
    }
    InputEvent run;
    run.kind = InputEvent::Kind::Stick;
    run.stick = Vec2{0.0f, 1.0f};
    engine->input().push(run);
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t frame) {
        // Stop before the red light so the runner lives through the whole measurement.
        if (frame == 240) {
            run.stick = Vec2{0.0f};
            engine->input().push(run);
        }
    });
}
// 600 frames: ten seconds of play, green and red.
BENCHMARK(BM_RedLightWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
