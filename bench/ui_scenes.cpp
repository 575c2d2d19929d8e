// What each scene's interface asks of GL per frame, as the browser pays for it call by call:
// draws, program switches, texture binds and uploads, vertex bytes sent and label pictures made,
// and the CPU time of laying the interface out and building its quads (prepare). The scene as
// it opens (seed 1, no input), 540 × 960 offscreen on software GL:
//   build/default/bench/ui_scenes [--benchmark_filter=boot]
#include <chrono>

#include "bench/level_bench.h"

namespace {

using namespace pp;

void BM_UiScene(benchmark::State& state, const char* scene) {
    OffscreenGl* gl = bench::window_gl(state);
    if (!gl) {
        return;
    }
    const auto engine = bench::make_engine(false);
    bench::load_named(*engine, scene);
    UiRenderer& ui = engine->system<UiRenderer>();
    for (int i = 0; i < 30; ++i) {
        engine->frame(bench::k_dt);
        engine->render();
    }
    gl->finish();
    UiRenderStats sum;
    double prepare_us = 0.0;
    std::size_t frames = 0;
    for (auto _ : state) {
        engine->frame(bench::k_dt);
        const auto t0 = std::chrono::steady_clock::now();
        ui.prepare();
        prepare_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        engine->render();
        gl->finish();
        const UiRenderStats& s = ui.stats();
        sum.draw_calls += s.draw_calls;
        sum.program_switches += s.program_switches;
        sum.texture_binds += s.texture_binds;
        sum.texture_uploads += s.texture_uploads;
        sum.vertex_bytes_uploaded += s.vertex_bytes_uploaded;
        sum.rasterised += s.rasterised;
        sum.quads += s.quads;
        sum.text_pieces += s.text_pieces;
        ++frames;
    }
    const auto per_frame = [&](std::size_t v) {
        return static_cast<double>(v) / static_cast<double>(std::max<std::size_t>(1, frames));
    };
    state.counters["quads"] = per_frame(sum.quads);
    state.counters["texts"] = per_frame(sum.text_pieces);
    state.counters["draws"] = per_frame(sum.draw_calls);
    state.counters["programs"] = per_frame(sum.program_switches);
    state.counters["binds"] = per_frame(sum.texture_binds);
    state.counters["uploads"] = per_frame(sum.texture_uploads);
    state.counters["vtx_bytes"] = per_frame(sum.vertex_bytes_uploaded);
    state.counters["rasterised"] = per_frame(sum.rasterised);
    state.counters["prepare_us"] = prepare_us / static_cast<double>(std::max<std::size_t>(1, frames));
}

BENCHMARK_CAPTURE(BM_UiScene, boot, "boot")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_UiScene, redlight, "redlight")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_UiScene, tugofwar, "tugofwar")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_UiScene, marbles, "marbles")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_UiScene, guard_day3, "guard_day3")->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
