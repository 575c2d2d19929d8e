// The red-light level's frame time on software GL at 540 × 960: the world, the 45 contestants
// and the HUD drawn into an offscreen framebuffer, a whole frame each iteration (update, pose,
// draw, glFinish), while the runner runs through green and the doll turns at red. Reports the
// median and 99th-percentile frame in milliseconds and the CPU of all threads per frame. For the
// budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/redlight_window
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/window_frames.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/redlight/PlayerController.h"
#include "scenes/redlight_scene.h"

namespace {

using namespace pp;

void BM_RedLightWindowFrame(benchmark::State& state) {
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
    if (!std::getenv("NOUI"))
        engine.system<UiRenderer>();
    engine.scene_list().add("boot", [](Engine&) {});
    engine.scene_list().add("redlight", [](Engine& e) { build_redlight_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(1);
    engine.frame(1.0 / 60.0);
    // Start as a player does, so the tutorial and start panel are gone.
    std::string refused;
    if (!engine.system<UiSystem>().press("Okay", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    InputEvent run;
    run.kind = InputEvent::Kind::Stick;
    run.stick = Vec2{0.0f, 1.0f};
    engine.input().push(run);
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    const double cpu_before = bench::process_cpu_ms();
    for (auto _ : state) {
        // Stop before the red light so the runner lives through the whole measurement.
        if (ms.size() == 240) {
            run.stick = Vec2{0.0f};
            engine.input().push(run);
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    bench::report_frames(state, std::move(ms), cpu_before, engine);
}
// 600 frames: ten seconds of play, green and red.
BENCHMARK(BM_RedLightWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
