// The dalgona level headless: simulated seconds per wall second while the player carves the chosen
// candy in short strokes (the choice, the lid and the start button done before timing).
#include "bench/level_bench.h"
#include "scenes/dalgona_scene.h"

namespace {

using namespace pp;

void BM_DalgonaLevel(benchmark::State& state) {
    const double seconds = 20.0;
    bench::simulated_rate(
        state, seconds,
        [&]() -> std::unique_ptr<Engine> {
            auto engine = bench::level_engine(1, [](Engine& e) { build_dalgona_scene(e); });
            bench::tap(*engine,
                       bench::screen_point(*engine, engine->find_by_name("box1")->transform().position()), 1);
            engine->simulate(2.0, bench::k_dt);
            if (!bench::press(state, *engine, "btn_start_game")) {
                return nullptr;
            }
            engine->frame(bench::k_dt);
            return engine;
        },
        [&](Engine& engine) {
            // Strokes of 2 s with 0.3 s rests, as a careful player carves.
            const Vec2 finger{270.0f, 300.0f};
            for (double t = 0.0; t < seconds; t += 2.3) {
                bench::pointer(engine, InputEvent::Kind::PointerDown, finger);
                engine.simulate(2.0, bench::k_dt);
                bench::pointer(engine, InputEvent::Kind::PointerUp, finger);
                engine.simulate(0.3, bench::k_dt);
            }
        });
}
BENCHMARK(BM_DalgonaLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
