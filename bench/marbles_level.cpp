// The marbles level headless: simulated seconds per wall second over 30 s of play, a careless
// player tapping Throw every frame, so all five marbles fly, roll, brake and lie in the pit.
#include "bench/level_bench.h"
#include "game/marbles/barpwr.h"
#include "scenes/marbles_scene.h"

namespace {

using namespace pp;

void BM_MarblesLevel(benchmark::State& state) {
    const double seconds = 30.0;
    bench::simulated_rate(
        state, seconds,
        [&]() -> std::unique_ptr<Engine> {
            auto engine = bench::level_engine(6, build_marbles_scene);
            if (!bench::press(state, *engine, "btnstartlvl5")) {
                return nullptr;
            }
            return engine;
        },
        [&](Engine& engine) {
            for (double t = 0.0; t < seconds; t += bench::k_dt) {
                if (barpwr* bar = engine.find_object_of_type<barpwr>()) {
                    bar->multicoins();
                }
                engine.frame(bench::k_dt);
            }
        });
}
BENCHMARK(BM_MarblesLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
