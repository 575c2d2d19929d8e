// The dalgona level's frame time on software GL at 540 × 960: the opened box with its candy, the
// needle carving in short strokes and the countdown drawn into an offscreen framebuffer, a whole
// frame each iteration (update, pose, draw, glFinish). Reports the median and 99th-percentile frame
// in milliseconds and the CPU of all threads per frame. For the budget of DESIGN.md run it on two
// cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/dalgona_window
#include "bench/level_bench.h"
#include "scenes/dalgona_scene.h"

namespace {

using namespace pp;

void BM_DalgonaWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::level_engine(
        1, [](Engine& e) { build_dalgona_scene(e); }, false);
    // Choose a box and start, as a player does.
    bench::tap(*engine, bench::screen_point(*engine, engine->find_by_name("box1")->transform().position()),
               1);
    engine->simulate(2.0, bench::k_dt);
    if (!bench::press(state, *engine, "btn_start_game")) {
        return;
    }
    const Vec2 finger{270.0f, 300.0f};
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t frame) {
        // Strokes of 2 s with 0.3 s rests, so the candy lasts the whole measurement.
        const std::size_t in_cycle = frame % 138;
        if (in_cycle == 0) {
            bench::pointer(*engine, InputEvent::Kind::PointerDown, finger);
        } else if (in_cycle == 120) {
            bench::pointer(*engine, InputEvent::Kind::PointerUp, finger);
        }
    });
}
// 600 frames: ten seconds of carving.
BENCHMARK(BM_DalgonaWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
