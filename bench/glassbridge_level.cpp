// The glass bridge headless: simulated seconds per wall second through the preview (the
// bridge whole), after a fall (one panel's 4 shards flying), and with every panel shattered (56
// shards flying) and the player falling. The broken panels go once their shards are out of
// sight, 3 s after the shatter; the runs after a shatter last 10 s.
#include "bench/level_bench.h"
#include "game/glassbridge/Level_4_Controller.h"

namespace {

using namespace pp;

void BM_GlassBridgeLevel(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0));  // 0 whole, 1 one panel, 2 every panel
    const bool shattered = phase != 0;
    const double seconds = shattered ? 10.0 : 6.0;
    bench::simulated_rate(
        state, seconds,
        [&]() -> std::unique_ptr<Engine> {
            auto engine = bench::make_engine();
            engine->settings().set_int("firsttime", 1);
            engine->settings().set_int("level", 3);
            bench::load_named(*engine, "glassbridge");
            engine->frame(bench::k_dt);
            if (shattered) {
                engine->simulate(7.0, bench::k_dt);
                if (!bench::press(state, *engine, "btn_start")) {
                    return nullptr;
                }
                engine->frame(bench::k_dt);
                auto* ctr = engine->find_object_of_type<Level_4_Controller>();
                if (phase == 1) {
                    ctr->on_player_fall(ctr->list_glasses.front());
                } else {
                    ctr->break_all_glasses_and_player_fall_timeOut();
                }
            }
            return engine;
        },
        [&](Engine& engine) { engine.simulate(seconds, bench::k_dt); });
}
BENCHMARK(BM_GlassBridgeLevel)
    ->ArgName("phase")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
