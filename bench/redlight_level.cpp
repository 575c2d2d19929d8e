// The red-light level headless: simulated seconds per wall second with 40 and 1 000 contestants,
// the runner standing still through the doll's cycle.
#include "bench/level_bench.h"
#include "game/redlight/PlayerController.h"
#include "scenes/redlight_scene.h"

namespace {

using namespace pp;

void BM_RedLightLevel(benchmark::State& state) {
    const auto contestants = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    bench::simulated_rate(
        state, seconds,
        [&] {
            auto engine = bench::level_engine(1, [contestants](Engine& e) {
                RedLightOptions r;
                r.contestants = contestants;
                build_redlight_scene(e, r);
            });
            engine->find_object_of_type<PlayerController>()->GmRun = true;
            return engine;
        },
        [&](Engine& engine) { engine.simulate(seconds, bench::k_dt); });
    state.counters["contestants"] = contestants;
}
BENCHMARK(BM_RedLightLevel)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
