// The marbles level headless: simulated seconds per wall second over 30 s of play, a careless
// player tapping Throw every frame, so all five marbles fly, roll, brake and lie in the pit.
#include <benchmark/benchmark.h>

#include "bench/level_bench.h"
#include "engine/ui/ui_system.h"
#include "game/marbles/barpwr.h"
#include "scenes/marbles_scene.h"

namespace {

using namespace pp;

void BM_MarblesLevel(benchmark::State& state) {
    const double seconds = 30.0;
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto owned = bench::level_engine(6, build_marbles_scene);
        Engine& engine = *owned;
        std::string refused;
        if (!engine.system<UiSystem>().press("btnstartlvl5", refused)) {
            state.SkipWithError(refused.c_str());
            return;
        }
        state.ResumeTiming();
        for (double t = 0.0; t < seconds; t += dt) {
            if (barpwr* bar = engine.find_object_of_type<barpwr>()) {
                bar->multicoins();
            }
            engine.frame(dt);
        }
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarblesLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
