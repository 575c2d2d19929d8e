// The tug-of-war level headless: simulated seconds per wall second over the first twelve seconds
// of a contest (both teams of nine on the rope, the arrow tapped four times a second, the first
// drops into the gap).
#include "bench/level_bench.h"
#include "scenes/tugofwar_scene.h"

namespace {

using namespace pp;

void BM_TugOfWarLevel(benchmark::State& state) {
    const double seconds = 12.0;
    const int frames = static_cast<int>(seconds / bench::k_dt);
    bench::simulated_rate(
        state, seconds,
        [&]() -> std::unique_ptr<Engine> {
            auto engine = bench::level_engine(3, [](Engine& e) { build_tugofwar_scene(e); });
            if (!bench::press(state, *engine, "btn_start")) {
                return nullptr;
            }
            engine->frame(bench::k_dt);
            return engine;
        },
        [&](Engine& engine) {
            for (int f = 0; f < frames; ++f) {
                bench::tug_tap(engine, static_cast<std::size_t>(f));
                engine.frame(bench::k_dt);
            }
        });
}
BENCHMARK(BM_TugOfWarLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
