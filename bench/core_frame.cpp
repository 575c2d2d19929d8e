// Per-frame cost of the engine core: components with empty moments, and routine resumption.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

using namespace pp;

// The overrides have empty bodies, so the time measured is what the engine spends reaching them.
class Empty : public Component {
  protected:
    void update() override {}
    void late_update() override {}
    void fixed_update() override {}
};

EngineOptions quiet() {
    EngineOptions o;
    o.seed = 1;
    return o;
}

void BM_FrameWithEmptyComponents(benchmark::State& state) {
    Engine engine(quiet());
    const auto count = static_cast<int>(state.range(0));
    engine.begin_batch();
    for (int i = 0; i < count; ++i) {
        engine.create_object("o").add_component<Empty>();
    }
    engine.end_batch();
    // One untimed frame runs first, so one-off work of the first frame stays out of the
    // measurement.
    engine.frame(0.02);
    for (auto _ : state) {
        // 0.02 s: one physics step per frame, the worst case at 50 Hz physics.
        engine.frame(0.02);
    }
    state.counters["components"] = static_cast<double>(count);
}
BENCHMARK(BM_FrameWithEmptyComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Looper : public Component {
  public:
    Routine loop() {
        for (;;) {
            co_await next_frame();
        }
    }
    // All sleepers start together with the same wait, so they come due together: at 1/60 s a
    // frame, about one frame in 30 resumes them and the rest only carry them waiting.
    Routine sleeper() {
        for (;;) {
            co_await wait_seconds(0.5f);
        }
    }
};

// `count` objects, each running one routine made by `make`.
template <class Make>
void start_loopers(Engine& engine, int count, Make make) {
    engine.begin_batch();
    // Pointers are kept so that the routines start only after the batch has ended.
    std::vector<Looper*> loopers;
    for (int i = 0; i < count; ++i) {
        loopers.push_back(&engine.create_object("o").add_component<Looper>());
    }
    engine.end_batch();
    for (Looper* l : loopers) {
        l->start_coroutine(make(*l));
    }
}

void BM_RoutineResumption(benchmark::State& state) {
    Engine engine(quiet());
    const auto count = static_cast<int>(state.range(0));
    // The routine outlives this lambda call; as a member coroutine it holds the Looper's this
    // pointer, so the Looper must stay alive while it runs.
    start_loopers(engine, count, [](Looper& l) { return l.loop(); });
    engine.frame(0.01);
    for (auto _ : state) {
        // At 0.01 s a frame, half the 50 Hz physics step, about every second frame has a physics
        // step.
        engine.frame(0.01);
    }
    // Each routine yields once per frame, so items are resumptions: 1000 per iteration for the
    // first size.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResumption)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_WaitingRoutinesPerFrame(benchmark::State& state) {
    Engine engine(quiet());
    const auto count = static_cast<int>(state.range(0));
    start_loopers(engine, count, [](Looper& l) { return l.sleeper(); });
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_WaitingRoutinesPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
