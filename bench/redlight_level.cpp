// The red-light level headless: simulated seconds per wall second with 40 and 1 000 contestants,
// the runner standing still through the doll's cycle.
#include <benchmark/benchmark.h>

#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/redlight/PlayerController.h"
#include "scenes/redlight_scene.h"

namespace {

using namespace pp;

void BM_RedLightLevel(benchmark::State& state) {
    const auto contestants = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [contestants](Engine& e) {
            RedLightOptions r;
            r.contestants = contestants;
            build_redlight_scene(e, r);
        });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(1);
        engine.frame(dt);
        engine.find_object_of_type<PlayerController>()->GmRun = true;
        state.ResumeTiming();
        engine.simulate(seconds, dt);
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["contestants"] = contestants;
}
BENCHMARK(BM_RedLightLevel)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
