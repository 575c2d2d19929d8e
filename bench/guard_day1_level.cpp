// The first guard day headless: simulated seconds per wall second with its crowd of 36 and with
// 300, the racers running through green lights and standing through red ones (the losers are
// taken out by hand, as a guard would shoot them, so the cycle goes on).
#include <benchmark/benchmark.h>

#include "game/guard/CharactesrController.h"
#include "game/guard/GameManager.h"
#include "scenes/guard_day1_scene.h"

namespace {

using namespace pp;

void BM_GuardDay1Level(benchmark::State& state) {
    const auto racers = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.scene_list().add("guard_day1", [racers](Engine& e) {
            GuardDay1Options g;
            g.racers = racers;
            build_guard_day1_scene(e, g);
        });
        engine.load_scene_now(0);
        engine.frame(dt);
        GameManager& gm = *engine.find_object_of_type<GameManager>();
        gm.TapToStart();
        state.ResumeTiming();
        for (double t = 0.0; t < seconds; t += dt) {
            if (gm.LosersCount > 0 && engine.frame_count() % 30 == 0) {
                for (auto* r : engine.find_objects_of_type<CharactesrController>()) {
                    if (r->Loser && !r->Dead) {
                        r->Dead = true;
                        r->game_object().set_tag("Player");
                        --gm.LosersCount;
                    }
                }
            }
            engine.frame(dt);
        }
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["racers"] = racers;
}
BENCHMARK(BM_GuardDay1Level)->Arg(36)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
