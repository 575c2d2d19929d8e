// Cost of one physics step (sync, simulate, write back, contact reports) with many bodies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace pp;

// Hears every report, as a game component on a body would.
class Listener : public Component {
  public:
    int reports = 0;

  protected:
    void on_collision_enter(const Collision&) override { ++reports; }
    void on_collision_stay(const Collision&) override { ++reports; }
};

EngineOptions quiet() {
    EngineOptions o;
    o.seed = 1;
    return o;
}

// Boxes and spheres on a grid over one ground box, settled for two seconds.
std::vector<Rigidbody*> scene(Engine& engine, int count) {
    std::vector<Rigidbody*> bodies;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float extent = static_cast<float>(side) * 1.5f + 4.0f;
    engine.begin_batch();
    GameObject& ground = engine.create_object("ground");
    ground.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
    ground.add_component<BoxCollider>().set_size(Vec3{extent, 1.0f, extent});
    for (int i = 0; i < count; ++i) {
        GameObject& g = engine.create_object("body");
        g.transform().set_position(Vec3{static_cast<float>(i % side) * 1.5f - extent * 0.5f + 2.0f, 0.6f,
                                        static_cast<float>(i / side) * 1.5f - extent * 0.5f + 2.0f});
        if (i % 2 == 0) {
            g.add_component<BoxCollider>().set_size(Vec3{1.0f});
        } else {
            g.add_component<SphereCollider>().set_radius(0.5f);
        }
        bodies.push_back(&g.add_component<Rigidbody>());
        g.add_component<Listener>();
    }
    engine.end_batch();
    engine.simulate(2.0, 0.02);
    return bodies;
}

// Bodies resting in contact and kept awake: every pair goes through the narrow phase and reports.
void BM_PhysicsStepAwake(benchmark::State& state) {
    Engine engine(quiet());
    const auto bodies = scene(engine, static_cast<int>(state.range(0)));
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    for (auto _ : state) {
        for (Rigidbody* rb : bodies) {
            rb->wake_up();
        }
        world.fixed_step(Engine::fixed_delta_time());
    }
    state.counters["bodies"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_PhysicsStepAwake)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same bodies moving: each step pushes every body sideways, so all of them slide.
void BM_PhysicsStepMoving(benchmark::State& state) {
    Engine engine(quiet());
    const auto bodies = scene(engine, static_cast<int>(state.range(0)));
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    float sign = 1.0f;
    for (auto _ : state) {
        for (Rigidbody* rb : bodies) {
            rb->set_velocity(Vec3{sign * 0.5f, rb->velocity().y, 0.0f});
        }
        sign = -sign;
        world.fixed_step(Engine::fixed_delta_time());
    }
    state.counters["bodies"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_PhysicsStepMoving)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Bodies left to fall asleep: the usual state of a scene's props.
void BM_PhysicsStepAsleep(benchmark::State& state) {
    Engine engine(quiet());
    const auto bodies = scene(engine, static_cast<int>(state.range(0)));
    engine.simulate(4.0, 0.02);
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    for (auto _ : state) {
        world.fixed_step(Engine::fixed_delta_time());
    }
    state.counters["bodies"] = static_cast<double>(bodies.size());
    // Spheres keep rolling a long time on flat ground; only the rest sleep.
    state.counters["awake"] = static_cast<double>(
        std::count_if(bodies.begin(), bodies.end(), [](const Rigidbody* rb) { return !rb->is_sleeping(); }));
}
BENCHMARK(BM_PhysicsStepAsleep)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One ray cast against a scene of many colliders.
void BM_PhysicsRaycast(benchmark::State& state) {
    Engine engine(quiet());
    const auto bodies = scene(engine, static_cast<int>(state.range(0)));
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    RaycastHit hit;
    float x = -10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.raycast(Ray{Vec3{x, 10.0f, -30.0f}, Vec3{0.0f, -0.3f, 1.0f}}, hit));
        x = x > 10.0f ? -10.0f : x + 0.37f;
    }
}
BENCHMARK(BM_PhysicsRaycast)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
