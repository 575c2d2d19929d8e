// Building the navigation mesh of a 40 × 40 m arena with pillars and walls.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/collider.h"

namespace {

using namespace pp;

EngineOptions quiet() {
    EngineOptions o;
    o.seed = 1;
    return o;
}

// Fills the engine with one floor and thirteen obstacles, all created in a single batch. Walls and
// pillars are marked not walkable; the floor keeps the source's default.
void arena(Engine& engine) {
    engine.begin_batch();
    GameObject& floor = engine.create_object("floor");
    floor.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
    floor.add_component<BoxCollider>().set_size(Vec3{40.0f, 1.0f, 40.0f});
    floor.add_component<NavMeshSource>();
    // Four walls round the ring and a few pillars inside.
    const Vec3 walls[4][2] = {{Vec3{0.0f, 1.0f, 20.5f}, Vec3{42.0f, 2.0f, 1.0f}},
                              {Vec3{0.0f, 1.0f, -20.5f}, Vec3{42.0f, 2.0f, 1.0f}},
                              {Vec3{20.5f, 1.0f, 0.0f}, Vec3{1.0f, 2.0f, 42.0f}},
                              {Vec3{-20.5f, 1.0f, 0.0f}, Vec3{1.0f, 2.0f, 42.0f}}};
    // Each row holds a centre, then a size. A wall 1 thick centred at 20.5 has its inner face at
    // 20, exactly the floor's edge, and the length of 42 closes the corners.
    for (const auto& w : walls) {
        GameObject& g = engine.create_object("wall");
        g.transform().set_position(w[0]);
        g.add_component<BoxCollider>().set_size(w[1]);
        g.add_component<NavMeshSource>().set_walkable(false);
    }
    for (int i = 0; i < 9; ++i) {
        GameObject& g = engine.create_object("pillar");
        // Remainder and quotient by 3 give column and row, 12 apart: i = 5 lands at x = 12, z = 0.
        // Height 3 centred at 1.5 stands the pillar on the floor.
        g.transform().set_position(Vec3{-12.0f + 12.0f * static_cast<float>(i % 3), 1.5f,
                                        -12.0f + 12.0f * static_cast<float>(i / 3)});
        g.add_component<BoxCollider>().set_size(Vec3{1.5f, 3.0f, 1.5f});
        g.add_component<NavMeshSource>().set_walkable(false);
    }
    engine.end_batch();
}

void BM_NavMeshBuildArena40(benchmark::State& state) {
    Engine engine(quiet());
    arena(engine);
    NavMeshWorld& nav = engine.system<NavMeshWorld>();
    // Engine and arena stay outside the loop, so an iteration times just build(), called again on
    // the same unchanged arena.
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav.build());
    }
    // Read after the loop, so the count describes the mesh left by the last build.
    state.counters["polygons"] = nav.polygon_count();
}
BENCHMARK(BM_NavMeshBuildArena40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
