// The glass bridge's frame time on software GL at 540 × 960: the bridge, the player and the HUD
// drawn into an offscreen framebuffer, a whole frame each iteration (update, pose, draw,
// glFinish), first with the bridge whole and the player hopping, then with every panel shattered
// and its shards flying. Reports the median and 99th-percentile frame in milliseconds and the CPU
// of all threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/glassbridge_window
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "game/glassbridge/Level_4_Glass.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void tap(Engine& engine, const Vec3& world) {
    const Vec3 s = Camera::main(engine)->world_to_screen_point(world);
    InputEvent e;
    e.kind = InputEvent::Kind::PointerDown;
    e.pointer = -1;
    e.position = Vec2{s.x, s.y};
    engine.input().push(e);
    e.kind = InputEvent::Kind::PointerUp;
    engine.input().push(e);
}

void BM_GlassBridgeWindowFrame(benchmark::State& state) {
    const bool shattered = state.range(0) != 0;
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
    register_scenes(engine.scene_list());
    engine.settings().set_int("firsttime", 1);
    engine.settings().set_int("level", 3);
    engine.load_scene_now(4);
    engine.simulate(7.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("btn_start", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    engine.frame(1.0 / 60.0);
    auto* ctr = engine.find_object_of_type<Level_4_Controller>();
    if (shattered) {
        ctr->break_all_glasses_and_player_fall_timeOut();
    }
    for (int i = 0; i < 10; ++i) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> ms;
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        // Hop along the safe panels, one a second, while the bridge holds.
        if (!shattered && ms.size() % 60 == 0 && ctr->actual_step >= 1 && ctr->actual_step <= 7) {
            const int step = ctr->actual_step - 1;
            const Level_4_Glass* left = ctr->list_glasses[static_cast<std::size_t>(2 * step)].get();
            const Level_4_Glass* safe =
                left->type == glass_type::true_glass ? left : ctr->list_glasses[2 * step + 1].get();
            tap(engine, safe->pos_jumping->transform().position());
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
    const RenderStats s = engine.system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
}
// 420 frames each: seven seconds of hopping, then seven with every shard in the air.
BENCHMARK(BM_GlassBridgeWindowFrame)
    ->ArgName("shattered")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(420);

}  // namespace

BENCHMARK_MAIN();
