#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace pp::testing {

// A guard day alone as scene 0 at 60 frames per second; a test may build it again with another
// seed or size, so the engine is remade each time.
class GuardDayTest : public ::testing::TestWithParam<std::uint64_t> {
  protected:
    static constexpr double k_dt = 1.0 / 60.0;

    // Makes a fresh engine with `seed`, loads the day `build` makes and runs its first frame.
    void load_day(std::uint64_t seed, const std::string& name, std::function<void(Engine&)> build) {
        EngineOptions o;
        o.seed = seed;
        engine = std::make_unique<Engine>(o);
        engine->scene_list().add(name, std::move(build));
        engine->load_scene_now(0);
        engine->frame(k_dt);
    }
    void simulate(double s) { engine->simulate(s, k_dt); }
    // Runs frames until the condition holds or `limit` seconds pass; returns whether it held.
    template <class F>
    bool run_until(F condition, double limit) {
        const double end = engine->unscaled_time() + limit;
        while (engine->unscaled_time() < end) {
            if (condition())
                return true;
            engine->frame(k_dt);
        }
        return condition();
    }
    void tap_to_start() {
        std::string why;
        ASSERT_TRUE(engine->system<UiSystem>().press("TapToStart", why)) << why;
        engine->frame(k_dt);
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace pp::testing
