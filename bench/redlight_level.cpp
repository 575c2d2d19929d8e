// The red-light level headless: simulated seconds per wall second with 40 and 1 000 contestants,
// the runner standing still through the doll's cycle; and the frame time with 1 000.
#include <chrono>
#include <memory>
#include <vector>

#include "bench/level_bench.h"
#include "engine/anim/animation_system.h"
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

// One frame of game logic, physics and animation with the characters posed as the window poses
// them (no drawing): the first 20 s of the level with 1 000 contestants, frame by frame.
void BM_RedLightFrame(benchmark::State& state) {
    const auto contestants = static_cast<int>(state.range(0));
    std::vector<double> ms;
    double cpu_before = 0.0;
    std::unique_ptr<Engine> engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine = bench::level_engine(1, [contestants](Engine& e) {
            e.system<AnimationSystem>().set_posing(true);
            RedLightOptions r;
            r.contestants = contestants;
            build_redlight_scene(e, r);
        });
        engine->find_object_of_type<PlayerController>()->GmRun = true;
        cpu_before = bench::process_cpu_ms();
        state.ResumeTiming();
        for (int f = 0; f < 1200; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            engine->frame(bench::k_dt);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    bench::report_frames(state, std::move(ms), cpu_before, *engine);
    state.counters["contestants"] = contestants;
}
BENCHMARK(BM_RedLightFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
