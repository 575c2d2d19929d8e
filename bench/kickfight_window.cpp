// The kick-fight level's frame time on software GL at 540 × 960: the arena, the player, twelve
// fighters with their health bars and the HUD drawn offscreen, a whole frame per iteration (update,
// pose, draw, glFinish), while the player runs and kicks and the fighters chase and kick. Reports
// the median and 99th-percentile frame in milliseconds and the CPU of all threads per frame. For
// the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/kickfight_window
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/window_frames.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/kickfight/lvl2playerctr.h"
#include "scenes/kickfight_scene.h"

namespace {

using namespace pp;

// The stick's direction for a frame: a square round the middle, a quarter every two seconds, with
// a stop to kick at each corner.
Vec2 stick_at(std::size_t frame) {
    const Vec2 legs[4] = {{0.7f, 0.7f}, {-0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}};
    const std::size_t in_leg = frame % 180;
    return in_leg < 90 ? legs[(frame / 180) % 4] : Vec2{0.0f};
}

void BM_KickFightWindowFrame(benchmark::State& state) {
    std::string why;
    static std::unique_ptr<OffscreenGl> gl = OffscreenGl::create(540, 960, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->bind();
    EngineOptions options;
    options.seed = 1;
    options.headless = false;
    Engine engine(options);
    engine.set_screen_size(Vec2{540.0f, 960.0f});
    engine.system<UiRenderer>();
    engine.scene_list().add("boot", [](Engine&) {});
    engine.scene_list().add("redlight", [](Engine&) {});
    engine.scene_list().add("kickfight", [](Engine& e) { build_kickfight_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(2);
    engine.frame(1.0 / 60.0);
    std::string refused;
    if (!engine.system<UiSystem>().press("btnstart2", refused)) {
        state.SkipWithError(refused.c_str());
        return;
    }
    auto* player = engine.find_object_of_type<lvl2playerctr>();
    for (int warm = 0; warm < 10; ++warm) {  // upload meshes and glyphs
        engine.frame(1.0 / 60.0);
        engine.render();
    }
    gl->finish();
    std::vector<double> frame_ms;
    InputEvent stick;
    stick.kind = InputEvent::Kind::Stick;
    const double cpu_start = bench::process_cpu_ms();
    for (auto _ : state) {
        const std::size_t n = frame_ms.size();
        const Vec2 want = stick_at(n);
        if (n == 0 || want != stick_at(n - 1)) {
            stick.stick = want;
            engine.input().push(stick);
            if (want == Vec2{0.0f}) {
                player->kicking();
            }
        }
        const auto begin = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60.0);
        engine.render();
        gl->finish();
        const auto end = std::chrono::steady_clock::now();
        frame_ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    bench::report_frames(state, frame_ms, cpu_start, engine);
    state.counters["alive"] = static_cast<double>(engine.find_with_tag("Player").size());
}
// 900 frames: fifteen seconds of the fight.
BENCHMARK(BM_KickFightWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
