// The final duel's frame time on software GL at 540 × 960: the track, the food, the fighters with
// their billboard bars, the sparks and the HUD drawn into an offscreen framebuffer, a whole frame
// each iteration (update, pose, draw, glFinish), from the first tap through the run and the
// approach into the duel. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/finalduel_window
#include <cmath>

#include "bench/level_bench.h"
#include "game/finalduel/endplayerctr.h"
#include "scenes/finalduel_scene.h"

namespace {

using namespace pp;

void BM_FinalDuelWindowFrame(benchmark::State& state) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::make_engine(false);
    // No frame before the first tap: it lands in the level's first frame.
    bench::load_level(
        *engine, 7, [](Engine& e) { build_finalduel_scene(e); }, false);
    auto* player = engine->find_object_of_type<endplayerctr>();
    // The first tap starts the run; the finger stays down and sways across the track.
    bench::pointer(*engine, InputEvent::Kind::PointerDown, Vec2{270.0f, 300.0f});
    bool kicking = false;
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t frame) {
        const float sway = 270.0f + 150.0f * std::sin(static_cast<float>(frame) * 0.03f);
        bench::pointer(*engine, InputEvent::Kind::PointerMove, Vec2{sway, 300.0f});
        if (player->stopfolow && !kicking) {
            player->kicking();
            kicking = true;
        }
    });
    state.counters["fought"] = kicking ? 1.0 : 0.0;
}
// 900 frames: fifteen seconds of play, the whole run and the start of the duel.
BENCHMARK(BM_FinalDuelWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
