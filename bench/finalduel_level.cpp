// The final duel headless: simulated seconds per wall second over a whole level, from the first
// tap through the run past the food, the approach and the kick duel to the end panel.
#include "bench/finalduel_bench.h"
#include "game/finalduel/endplayerctr.h"

namespace {

using namespace pp;

void BM_FinalDuelLevel(benchmark::State& state) {
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        bench::load_finalduel(engine);
        engine.frame(dt);
        auto* player = engine.find_object_of_type<endplayerctr>();
        state.ResumeTiming();
        bench::pointer(engine, InputEvent::Kind::PointerDown, 270.0f);
        engine.frame(dt);
        bench::pointer(engine, InputEvent::Kind::PointerUp, 270.0f);
        // The run and the approach, then the duel with the player kicking from its first moment.
        double t = 0.0;
        while (!player->stopfolow && t < 20.0) {
            engine.frame(dt);
            t += dt;
        }
        player->kicking();
        engine.simulate(25.0 - t, dt);
        simulated += 25.0;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FinalDuelLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
