// The kick-fight level's frame time on software GL at 540 × 960: the arena, the player, twelve
// fighters with their health bars and the HUD drawn offscreen, a whole frame per iteration (update,
// pose, draw, glFinish), while the player runs and kicks and the fighters chase and kick. Reports
// the median and 99th-percentile frame in milliseconds and the CPU of all threads per frame. For
// the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/kickfight_window
#include "bench/level_bench.h"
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
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::level_engine(
        2, [](Engine& e) { build_kickfight_scene(e); }, false);
    if (!bench::press(state, *engine, "btnstart2")) {
        return;
    }
    auto* player = engine->find_object_of_type<lvl2playerctr>();
    InputEvent stick;
    stick.kind = InputEvent::Kind::Stick;
    bench::time_window_frames(state, *engine, *gl, [&](std::size_t n) {
        const Vec2 want = stick_at(n);
        if (n == 0 || want != stick_at(n - 1)) {
            stick.stick = want;
            engine->input().push(stick);
            if (want == Vec2{0.0f}) {
                player->kicking();
            }
        }
    });
    state.counters["alive"] = static_cast<double>(engine->find_with_tag("Player").size());
}
// 900 frames: fifteen seconds of the fight.
BENCHMARK(BM_KickFightWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
