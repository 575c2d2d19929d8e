// The dalgona level headless: simulated seconds per wall second while the player carves the chosen
// candy in short strokes (the choice, the lid and the start button done before timing).
#include <benchmark/benchmark.h>

#include "engine/render/camera.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/Level_5_timer.h"
#include "scenes/dalgona_scene.h"

namespace {

using namespace pp;

void pointer(Engine& engine, InputEvent::Kind kind, const Vec2& at) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = at;
    engine.input().push(e);
}

void BM_DalgonaLevel(benchmark::State& state) {
    const double dt = 1.0 / 60.0;
    const double seconds = 20.0;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineOptions o;
        o.seed = 1;
        Engine engine(o);
        engine.scene_list().add("boot", [](Engine&) {});
        engine.scene_list().add("dalgona", [](Engine& e) { build_dalgona_scene(e); });
        engine.settings().set_int("firsttime", 0);
        engine.load_scene_now(1);
        engine.frame(dt);
        const Vec3 box = engine.find_by_name("box1")->transform().position();
        const Vec3 p = Camera::main(engine)->world_to_screen_point(box);
        pointer(engine, InputEvent::Kind::PointerDown, Vec2{p.x, p.y});
        engine.frame(dt);
        pointer(engine, InputEvent::Kind::PointerUp, Vec2{p.x, p.y});
        engine.simulate(2.0, dt);
        std::string refused;
        if (!engine.system<UiSystem>().press("btn_start_game", refused)) {
            state.SkipWithError(refused.c_str());
            return;
        }
        engine.frame(dt);
        state.ResumeTiming();
        // Strokes of 2 s with 0.3 s rests, as a careful player carves.
        for (double t = 0.0; t < seconds; t += 2.3) {
            pointer(engine, InputEvent::Kind::PointerDown, Vec2{270.0f, 300.0f});
            engine.simulate(2.0, dt);
            pointer(engine, InputEvent::Kind::PointerUp, Vec2{270.0f, 300.0f});
            engine.simulate(0.3, dt);
        }
        simulated += seconds;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DalgonaLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
