// The glass bridge headless: simulated seconds per wall second through the preview (the
// bridge whole), after a fall (one panel's 4 shards flying), and with every panel shattered (56
// shards flying) and the player falling. The broken panels go once their shards are out of
// sight, 3 s after the shatter; the runs after a shatter last 10 s.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

void BM_GlassBridgeLevel(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0));  // 0 whole, 1 one panel, 2 every panel
    const bool shattered = phase != 0;
    const double seconds = shattered ? 10.0 : 6.0;
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        register_scenes(engine.scene_list());
        engine.settings().set_int("firsttime", 1);
        engine.settings().set_int("level", 3);
        engine.load_scene_now(4);
        engine.frame(dt);
        if (shattered) {
            engine.simulate(7.0, dt);
            std::string refused;
            if (!engine.system<UiSystem>().press("btn_start", refused)) {
                state.SkipWithError(refused.c_str());
                return;
            }
            engine.frame(dt);
            auto* ctr = engine.find_object_of_type<Level_4_Controller>();
            if (phase == 1) {
                ctr->on_player_fall(ctr->list_glasses.front());
            } else {
                ctr->break_all_glasses_and_player_fall_timeOut();
            }
        }
        state.ResumeTiming();
        engine.simulate(seconds, dt);
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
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
