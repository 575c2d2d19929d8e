// Headless cost of tweens: a frame of many running tweens (moves, rotations, jumps, paths and
// sequences), and making and finishing short tweens every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace {

using namespace pp;

void BM_RunningTweens(benchmark::State& state) {
    EngineOptions o;
    o.seed = 1;
    Engine e(o);
    const int n = static_cast<int>(state.range(0));
    std::vector<Tween> keep;
    for (int i = 0; i < n; ++i) {
        GameObject& g = e.create_object("t");
        // The kinds take turns, so an argument of 100 makes 25 of each and the mix stays the same
        // at 1000.
        switch (i % 4) {
            case 0:
                // At 1/60 s a frame, a duration of 1e6 takes 60 million frames, so the tweens keep
                // running and the load stays level while it is timed.
                keep.push_back(tween_move(g, {10, 0, 0}, 1e6f).set_ease(Ease::InOutSine));
                break;
            case 1:
                keep.push_back(tween_rotate(g, {0, 170, 0}, 1e6f));
                break;
            case 2:
                keep.push_back(tween_jump(g, {3, 0, 3}, 2.0f, 3, 1e6f));
                break;
            default: {
                Sequence s = Sequence::create();
                // The sequence counts as one of the n items, although it runs a move and a
                // rotation side by side.
                s.append(tween_move(g, {1, 0, 0}, 1e6f)).join(tween_rotate(g, {0, 90, 0}, 1e6f));
                keep.push_back(s);
            }
        }
    }
    auto& system = e.system<TweenSystem>();
    for (auto _ : state) {
        // Stepping the tween system directly leaves the rest of an engine frame out of the time.
        system.frame_update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningTweens)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ShortTweensMadeEachFrame(benchmark::State& state) {
    EngineOptions o;
    o.seed = 1;
    Engine e(o);
    GameObject& g = e.create_object("camera");
    for (auto _ : state) {
        // 0.01 s is less than the 1/60 s frame (about 0.0167 s), so a single frame covers the
        // whole tween and unfinished ones do not pile up.
        tween_move(g, {0, 0, 1}, 0.01f);
        e.frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_ShortTweensMadeEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
