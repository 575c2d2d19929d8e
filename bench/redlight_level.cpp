// The red-light level headless: simulated seconds per wall second with 40 and 1 000 contestants,
// the runner standing still through the doll's cycle; and the frame time with 1 000.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/level_bench.h"
#include "engine/anim/animation_system.h"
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

// One frame of game logic, physics and animation with the characters posed as the window poses
// them (no drawing): the first 20 s of the level with 1 000 contestants, frame by frame.
void BM_RedLightFrame(benchmark::State& state) {
    const auto contestants = static_cast<int>(state.range(0));
    const double dt = 1.0 / 60.0;
    pp::bench::FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.system<AnimationSystem>().set_posing(true);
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
        for (int f = 0; f < 1200; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.frame(dt);
            times.add(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["median_ms"] = times.quantile(0.5);
    state.counters["p99_ms"] = times.quantile(0.99);
    state.counters["max_ms"] = times.quantile(1.0);
    state.counters["contestants"] = contestants;
}
BENCHMARK(BM_RedLightFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
