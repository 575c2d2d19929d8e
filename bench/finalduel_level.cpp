// The final duel headless: simulated seconds per wall second over a whole level, from the first
// tap through the run past the food, the approach and the kick duel to the end panel.
#include "bench/level_bench.h"
#include "game/finalduel/endplayerctr.h"
#include "scenes/finalduel_scene.h"

namespace {

using namespace pp;

void BM_FinalDuelLevel(benchmark::State& state) {
    endplayerctr* player = nullptr;
    bench::simulated_rate(
        state, 25.0,
        [&] {
            auto engine = bench::level_engine(7, [](Engine& e) { build_finalduel_scene(e); });
            player = engine->find_object_of_type<endplayerctr>();
            return engine;
        },
        [&](Engine& engine) {
            bench::tap(engine, Vec2{270.0f, 300.0f}, 1);
            // The run and the approach, then the duel with the player kicking from its first moment.
            double t = 0.0;
            while (!player->stopfolow && t < 20.0) {
                engine.frame(bench::k_dt);
                t += bench::k_dt;
            }
            player->kicking();
            engine.simulate(25.0 - t, bench::k_dt);
        });
}
BENCHMARK(BM_FinalDuelLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
