// The final duel's frame time on software GL at 540 × 960: the track, the food, the fighters with
// their billboard bars, the sparks and the HUD drawn into an offscreen framebuffer, a whole frame
// each iteration (update, pose, draw, glFinish), from the first tap through the run and the
// approach into the duel. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/finalduel_window
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "game/finalduel/endplayerctr.h"
#include "scenes/finalduel_scene.h"

namespace {

using namespace pp;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void pointer(Engine& engine, InputEvent::Kind kind, float x) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = Vec2{x, 300.0f};
    engine.input().push(e);
}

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
    for (int i = 0; i < 7; ++i) {
        engine.scene_list().add("scene" + std::to_string(i), [](Engine&) {});
    }
    engine.scene_list().add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(7);
    auto* player = engine.find_object_of_type<endplayerctr>();
    // The first tap starts the run; the finger stays down and sways across the track.
    pointer(engine, InputEvent::Kind::PointerDown, 270.0f);
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    bool kicking = false;
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        const float sway = 270.0f + 150.0f * std::sin(static_cast<float>(ms.size()) * 0.03f);
        pointer(engine, InputEvent::Kind::PointerMove, sway);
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
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["fought"] = kicking ? 1.0 : 0.0;
    const RenderStats s = engine.system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
}
// 900 frames: fifteen seconds of play, the whole run and the start of the duel.
BENCHMARK(BM_FinalDuelWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
