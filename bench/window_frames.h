#pragma once

// What the window benchmarks share: the process's CPU time and the frame-time counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace pp::bench {

inline double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Median and 99th-percentile frame, CPU of all threads per frame, and the last frame's draws.
inline void report_frames(benchmark::State& state, std::vector<double> ms, double cpu_before,
                          Engine& engine) {
    if (ms.empty()) {
        return;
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

}  // namespace pp::bench
