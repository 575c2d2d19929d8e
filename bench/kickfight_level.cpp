// The kick-fight level headless: simulated seconds per wall second with 12 and 64 computer
// fighters (their agents, bodies and rules each frame) while the player stands and kicks.
#include <benchmark/benchmark.h>

#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/kickfight/lvl2playerctr.h"
#include "scenes/kickfight_scene.h"

namespace {

using namespace pp;

void BM_KickFightLevel(benchmark::State& state) {
    const auto fighters = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [](Engine&) {});
        engine.scene_list().add("kickfight", [fighters](Engine& e) {
            KickFightOptions k;
            k.fighters = fighters;
            build_kickfight_scene(e, k);
        });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(2);
        engine.frame(dt);
        std::string refused;
        if (!engine.system<UiSystem>().press("btnstart2", refused)) {
            state.SkipWithError(refused.c_str());
            return;
        }
        engine.frame(dt);
        engine.find_object_of_type<lvl2playerctr>()->kicking();
        state.ResumeTiming();
        engine.simulate(seconds, dt);
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["fighters"] = fighters;
}
BENCHMARK(BM_KickFightLevel)->Arg(12)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
