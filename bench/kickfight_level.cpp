// The kick-fight level headless: simulated seconds per wall second with 12 and 64 computer
// fighters (their agents, bodies and rules each frame) while the player stands and kicks.
#include "bench/level_bench.h"
#include "game/kickfight/lvl2playerctr.h"
#include "scenes/kickfight_scene.h"

namespace {

using namespace pp;

void BM_KickFightLevel(benchmark::State& state) {
    const auto fighters = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    bench::simulated_rate(
        state, seconds,
        [&]() -> std::unique_ptr<Engine> {
            auto engine = bench::level_engine(2, [fighters](Engine& e) {
                KickFightOptions k;
                k.fighters = fighters;
                build_kickfight_scene(e, k);
            });
            if (!bench::press(state, *engine, "btnstart2")) {
                return nullptr;
            }
            engine->frame(bench::k_dt);
            engine->find_object_of_type<lvl2playerctr>()->kicking();
            return engine;
        },
        [&](Engine& engine) { engine.simulate(seconds, bench::k_dt); });
    state.counters["fighters"] = fighters;
}
BENCHMARK(BM_KickFightLevel)->Arg(12)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
