#pragma once

// What the final duel's two benchmarks share: the level loaded as scene 7, and the frame figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "scenes/finalduel_scene.h"

namespace pp::bench {

// Loads the level at its place in the chain, with empty scenes before it.
inline void load_finalduel(Engine& engine) {
    for (int i = 0; i < 7; ++i) {
        engine.scene_list().add("scene" + std::to_string(i), [](Engine&) {});
    }
    engine.scene_list().add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(7);
}

inline void pointer(Engine& engine, InputEvent::Kind kind, float x) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = Vec2{x, 300.0f};
    engine.input().push(e);
}

// CPU time of all the process's threads so far.
inline double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// The median and 99th-percentile of the frame times, and the CPU per frame since `cpu_before`.
inline void report_frames(benchmark::State& state, std::vector<double> ms, double cpu_before) {
    if (ms.empty()) {
        return;
    }
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
}

}  // namespace pp::bench
