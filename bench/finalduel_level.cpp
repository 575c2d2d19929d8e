// The final duel headless: simulated seconds per wall second over a whole level, from the first
// tap through the run past the food, the approach and the kick duel to the end panel.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/storage/settings_store.h"
#include "game/finalduel/endplayerctr.h"
#include "scenes/finalduel_scene.h"

namespace {

using namespace pp;

void tap(Engine& engine, InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = Vec2{270.0f, 300.0f};
    engine.input().push(e);
}

void BM_FinalDuelLevel(benchmark::State& state) {
    const double dt = 1.0 / 60.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        for (int i = 0; i < 7; ++i) {
            engine.scene_list().add("scene" + std::to_string(i), [](Engine&) {});
        }
        engine.scene_list().add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(7);
        engine.frame(dt);
        auto* player = engine.find_object_of_type<endplayerctr>();
        state.ResumeTiming();
        tap(engine, InputEvent::Kind::PointerDown);
        engine.frame(dt);
        tap(engine, InputEvent::Kind::PointerUp);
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
