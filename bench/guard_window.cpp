// Each guard day's frame on software GL at 540 × 960 with the scope open (on day 1 at its first red
// light): the scene, the overlay and the labels drawn into an offscreen framebuffer, a whole frame
// each iteration (update, pose, draw, glFinish). For the budget run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/guard_window
#include "bench/level_bench.h"
#include "game/guard/GameManager.h"

namespace {

using namespace pp;

void BM_GuardWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::make_engine(false);
    bench::load_named(*engine, "guard_day" + std::to_string(state.range(0)));
    engine->frame(bench::k_dt);
    if (!bench::press(state, *engine, "TapToStart")) {
        return;
    }
    // Day 1 opens its scope on red only: run to its first red light. Then hold the pointer, and
    // the scope opens and stays open.
    if (const GameManager* gm = engine->find_object_of_type<GameManager>()) {
        while (!(gm->RedLight && gm->LosersCount > 0)) {
            engine->frame(bench::k_dt);
        }
    }
    bench::pointer(*engine, InputEvent::Kind::PointerDown, Vec2{270.0f, 480.0f});
    bench::time_window_frames(state, *engine, *gl);
}
BENCHMARK(BM_GuardWindowFrame)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
