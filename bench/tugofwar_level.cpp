// The tug-of-war level headless: simulated seconds per wall second over the first twelve seconds
// of a contest (both teams of nine on the rope, the arrow tapped four times a second, the first
// drops into the gap).
#include <benchmark/benchmark.h>

#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "scenes/tugofwar_scene.h"

namespace {

using namespace pp;

void BM_TugOfWarLevel(benchmark::State& state) {
    const double seconds = 12.0;
    const double dt = 1.0 / 60.0;
    const int frames = static_cast<int>(seconds / dt);
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("redlight", [](Engine&) {});
        engine.scene_list().add("kickfight", [](Engine&) {});
        engine.scene_list().add("tugofwar", [](Engine& e) { build_tugofwar_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(3);
        engine.frame(dt);
        std::string why;
        if (!engine.system<UiSystem>().press("btn_start", why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        engine.frame(dt);
        state.ResumeTiming();
        InputEvent e;
        e.pointer = -1;
        e.position = Vec2{270.0f, 300.0f};
        for (int f = 0; f < frames; ++f) {
            if (f % 15 == 0 || f % 15 == 1) {
                e.kind = f % 15 == 0 ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
                engine.input().push(e);
            }
            engine.frame(dt);
        }
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TugOfWarLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
