// Boot to the first level frame: 8.5 s of simulated boot (loading wait, interstitial, hand-over)
// against the wall time it takes headless, and the cost of a level frame with the HUD counting.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "game/shell/UiManager.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

std::unique_ptr<Engine> make_engine() {
    EngineOptions o;
    o.seed = 1;
    auto e = std::make_unique<Engine>(std::move(o));
    register_scenes(e->scene_list());
    return e;
}

void BM_BootToFirstLevelFrame(benchmark::State& state) {
    double simulated = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto e = make_engine();
        e->load_scene_now(0);
        while (e->active_scene_index() != 1) {
            e->frame(1.0 / 60.0);
            ++frames;
        }
        e->frame(1.0 / 60.0);  // the level's first frame
        ++frames;
        simulated += e->unscaled_time();
    }
    // Simulated seconds per wall second: how much faster than real time the boot runs.
    state.counters["x_realtime"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BootToFirstLevelFrame)->Unit(benchmark::kMillisecond);

void BM_BootSceneFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto e = make_engine();
        e->load_scene_now(0);
        e->frame(1.0 / 60.0);
        benchmark::DoNotOptimize(e->frame_count());
    }
}
BENCHMARK(BM_BootSceneFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameWithCountdown(benchmark::State& state) {
    auto e = make_engine();
    e->load_scene_now(6);  // a level whose start button only starts the countdown
    e->frame(1.0 / 60.0);
    if (UiManager* ui = UiManager::instance.get()) {
        ui->t = 1e9f;  // keeps counting for the whole run
        ui->btnstartlvl5();
    }
    for (auto _ : state) {
        e->frame(1.0 / 60.0);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrameWithCountdown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
