#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace pp::testing {

// An engine with a fixed seed, an in-memory store and a fixed frame time, and the ways a test
// drives it. A plain class, so that one test can hold two.
class EngineDriver {
  public:
    static EngineOptions options(std::uint64_t seed = 1) {
        EngineOptions o;
        o.seed = seed;
        return o;
    }
    explicit EngineDriver(std::uint64_t seed = 1) : engine(options(seed)) {}

    // Builds objects the way a scene builder does: awake runs once `build` returns.
    template <class F>
    void build(F&& fn) {
        engine.begin_batch();
        fn();
        engine.end_batch();
    }
    // Runs frames of 1/60 s (or `dt`) until `seconds` have passed.
    void simulate(double seconds, double dt = 1.0 / 60.0) { engine.simulate(seconds, dt); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            engine.frame(dt);
        }
    }
    // Runs frames until the condition holds or `limit` seconds pass; returns whether it held.
    template <class F>
    bool run_until(F condition, double limit, double dt = 1.0 / 60.0) {
        const double end = engine.unscaled_time() + limit;
        while (engine.unscaled_time() < end) {
            if (condition()) {
                return true;
            }
            engine.frame(dt);
        }
        return condition();
    }

    Engine engine;
};

// The same as a test fixture, for tests that build a few objects and simulate.
class EngineTest : public ::testing::Test, public EngineDriver {
  protected:
    EngineTest() = default;
    explicit EngineTest(std::uint64_t seed) : EngineDriver(seed) {}
};

}  // namespace pp::testing
