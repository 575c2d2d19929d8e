#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/render/gl/offscreen.h"
#include "engine/storage/settings_store.h"

namespace pp::bench {

// CPU time of all the process's threads so far, in milliseconds.
inline double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Frame times in milliseconds, and their quantiles.
class FrameTimes {
  public:
    void add(double ms) { m_ms.push_back(ms); }
    std::size_t size() const { return m_ms.size(); }
    // The q-quantile (0.5 the median), by rank.
    double quantile(double q) {
        if (m_ms.empty()) {
            return 0.0;
        }
        std::sort(m_ms.begin(), m_ms.end());
        const auto rank = static_cast<std::size_t>(q * static_cast<double>(m_ms.size()));
        return m_ms[std::min(m_ms.size() - 1, rank)];
    }

  private:
    std::vector<double> m_ms;
};

// An engine with a fixed seed and the level built by `build` loaded in scene `scene` (the scenes
// before it are empty), past its first frame.
inline std::unique_ptr<Engine> level_engine(int scene, const std::function<void(Engine&)>& build,
                                            bool headless = true) {
    EngineOptions o;
    o.seed = 1;
    o.headless = headless;
    auto engine = std::make_unique<Engine>(o);
    if (!headless) {
        engine->set_screen_size(Vec2{540.0f, 960.0f});
    }
    for (int k = 0; k < scene; ++k) {
        engine->scene_list().add("empty", [](Engine&) {});
    }
    engine->scene_list().add("level", build);
    engine->settings().set_int("firsttime", 0);
    engine->load_scene_now(scene);
    engine->frame(1.0 / 60.0);
    return engine;
}

// The 540 × 960 offscreen GL context of the window benchmarks, made current; null (and the
// benchmark skipped with the reason) where there is no GL.
inline OffscreenGl* window_gl(benchmark::State& state) {
    std::string reason;
    static const std::unique_ptr<OffscreenGl> context = OffscreenGl::create(540, 960, &reason);
    if (context) {
        context->bind();
    } else {
        state.SkipWithError(("no OpenGL: " + reason).c_str());
    }
    return context.get();
}

}  // namespace pp::bench
