// Per-frame cost of the input model after many distinct key names were pressed and released once:
// a frame walks only the keys that changed, so it stays flat however many names a script used.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/input/input.h"

namespace {

using namespace pp;

void BM_FrameAfterManyKeyNames(benchmark::State& state) {
    Input input;
    const auto names = static_cast<int>(state.range(0));
    for (int i = 0; i < names; ++i) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = "k" + std::to_string(i);
        e.down = true;
        input.push(e);
        e.down = false;
        input.push(e);
    }
    input.begin_frame();
    input.consume_fixed_edges();
    input.begin_frame();
    input.consume_fixed_edges();
    InputEvent held;
    held.kind = InputEvent::Kind::Key;
    held.key = "space";
    held.down = true;
    for (auto _ : state) {
        // A frame with one physics step and one key changing, as a script plays.
        input.push(held);
        held.down = !held.down;
        input.begin_frame();
        input.consume_fixed_edges();
        benchmark::DoNotOptimize(input.key("space"));
    }
    state.counters["tracked_keys"] = static_cast<double>(input.tracked_key_count());
}
BENCHMARK(BM_FrameAfterManyKeyNames)->Arg(1)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
