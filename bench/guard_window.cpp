// Each guard day's frame on software GL at 540 × 960 with the scope open (on day 1 at its first red
// light): the scene, the overlay and the labels drawn into an offscreen framebuffer, a whole frame
// each iteration (update, pose, draw, glFinish). For the budget run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/guard_window
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/window_frames.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/ui/ui_system.h"
#include "game/guard/GameManager.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

void BM_GuardWindowFrame(benchmark::State& state) {
    const std::string day = "guard_day" + std::to_string(state.range(0));
    std::string why;
    static std::unique_ptr<OffscreenGl> gl = OffscreenGl::create(540, 960, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->bind();
    EngineOptions o;
    o.seed = 1;
    o.headless = false;
    Engine engine(o);
    engine.set_screen_size(Vec2{540.0f, 960.0f});
    engine.system<UiRenderer>();
    register_scenes(engine.scene_list());
    engine.load_scene_now(engine.scene_list().index_of(day).value_or(0));
    engine.frame(1.0 / 60.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("TapToStart", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    // Day 1 opens its scope on red only: run to its first red light. Then hold the pointer, and
    // the scope opens and stays open.
    if (const GameManager* gm = engine.find_object_of_type<GameManager>()) {
        while (!(gm->RedLight && gm->LosersCount > 0)) {
            engine.frame(1.0 / 60.0);
        }
    }
    InputEvent hold;
    hold.kind = InputEvent::Kind::PointerDown;
    hold.pointer = -1;
    hold.position = Vec2{270.0f, 480.0f};
    engine.input().push(hold);
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    const double cpu_before = bench::process_cpu_ms();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    bench::report_frames(state, std::move(ms), cpu_before, engine);
}
BENCHMARK(BM_GuardWindowFrame)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
