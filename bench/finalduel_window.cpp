// The final duel's frame time on software GL at 540 × 960: the track, the food, the fighters with
// their billboard bars, the sparks and the HUD drawn into an offscreen framebuffer, a whole frame
// each iteration (update, pose, draw, glFinish), from the first tap through the run and the
// approach into the duel. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/finalduel_window
#include <chrono>
#include <cmath>
#include <memory>

#include "bench/finalduel_bench.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "game/finalduel/endplayerctr.h"

namespace {

using namespace pp;

void BM_FinalDuelWindowFrame(benchmark::State& state) {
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
    bench::load_finalduel(engine);
    auto* player = engine.find_object_of_type<endplayerctr>();
    // The first tap starts the run; the finger stays down and sways across the track.
    bench::pointer(engine, InputEvent::Kind::PointerDown, 270.0f);
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    bool kicking = false;
    const double cpu_before = bench::process_cpu_ms();
    for (auto _ : state) {
        const float sway = 270.0f + 150.0f * std::sin(static_cast<float>(ms.size()) * 0.03f);
        bench::pointer(engine, InputEvent::Kind::PointerMove, sway);
        if (player->stopfolow && !kicking) {
            player->kicking();
            kicking = true;
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    bench::report_frames(state, ms, cpu_before);
    state.counters["fought"] = kicking ? 1.0 : 0.0;
    const RenderStats s = engine.system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
}
// 900 frames: fifteen seconds of play, the whole run and the start of the duel.
BENCHMARK(BM_FinalDuelWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
