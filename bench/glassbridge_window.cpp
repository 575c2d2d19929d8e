// The glass bridge's frame time on software GL at 540 × 960: the bridge, the player and the HUD
// drawn into an offscreen framebuffer, a whole frame each iteration (update, pose, draw,
// glFinish), first with the bridge whole and the player hopping, then with every panel shattered
// and its shards flying. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/glassbridge_window
#include "bench/level_bench.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "game/glassbridge/Level_4_Glass.h"

namespace {

using namespace pp;

void BM_GlassBridgeWindowFrame(benchmark::State& state) {
    const bool shattered = state.range(0) != 0;
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::make_engine(false);
    engine->settings().set_int("firsttime", 1);
    engine->settings().set_int("level", 3);
    bench::load_named(*engine, "glassbridge");
    engine->simulate(7.0);
    if (!bench::press(state, *engine, "btn_start")) {
        return;
    }
    engine->frame(bench::k_dt);
    auto* ctr = engine->find_object_of_type<Level_4_Controller>();
    if (shattered) {
        ctr->break_all_glasses_and_player_fall_timeOut();
    }
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t frame) {
        // Hop along the safe panels, one a second, while the bridge holds.
        if (!shattered && frame % 60 == 0 && ctr->actual_step >= 1 && ctr->actual_step <= 7) {
            const int step = ctr->actual_step - 1;
            const Level_4_Glass* left = ctr->list_glasses[static_cast<std::size_t>(2 * step)].get();
            const Level_4_Glass* safe =
                left->type == glass_type::true_glass ? left : ctr->list_glasses[2 * step + 1].get();
            bench::tap(*engine, bench::screen_point(*engine, safe->pos_jumping->transform().position()));
        }
    });
}
// 420 frames each: seven seconds of hopping, then seven with every shard in the air.
BENCHMARK(BM_GlassBridgeWindowFrame)
    ->ArgName("shattered")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(420);

}  // namespace

BENCHMARK_MAIN();
