// One frame of a crowd of agents that chase each other, as the kick-fight fighters do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/collider.h"

namespace {

using namespace pp;

// The fixed seed gives every run the same engine options, so timings can be compared.
EngineOptions quiet() {
    EngineOptions o;
    o.seed = 1;
    return o;
}

// The scene is built once, outside the timed loop. An iteration covers re-targeting the crowd and
// one navigation update; it calls no full engine frame.
void BM_NavAgentsFrame(benchmark::State& state) {
    Engine engine(quiet());
    const int count = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    engine.begin_batch();
    GameObject& floor = engine.create_object("floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height the agents start
    // on.
    floor.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
    floor.add_component<BoxCollider>().set_size(Vec3{40.0f, 1.0f, 40.0f});
    floor.add_component<NavMeshSource>();
    for (int i = 0; i < 4; ++i) {
        GameObject& p = engine.create_object("pillar");
        // The index picks a corner: i = 0 to 3 gives (-6, -6), (-6, 6), (6, -6) and (6, 6) in x
        // and z.
        p.transform().set_position(Vec3{i < 2 ? -6.0f : 6.0f, 1.0f, i % 2 == 0 ? -6.0f : 6.0f});
        p.add_component<BoxCollider>().set_size(Vec3{2.0f});
        p.add_component<NavMeshSource>().set_walkable(false);
    }
    for (int i = 0; i < count; ++i) {
        GameObject& g = engine.create_object("fighter" + std::to_string(i));
        // Even spacing on a circle of radius 15, inside the floor's half-width of 20 and outside
        // the pillars; ten agents stand 36 degrees apart.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        g.transform().set_position(Vec3{15.0f * std::cos(a), 0.0f, 15.0f * std::sin(a)});
        NavMeshAgent& agent = g.add_component<NavMeshAgent>();
        agent.set_radius(0.35f);
        agent.set_stopping_distance(0.8f);
        agents.push_back(&agent);
    }
    engine.end_batch();
    NavMeshWorld& nav = engine.system<NavMeshWorld>();
    // One update before timing keeps the new scene's first update out of the figures.
    nav.frame_update(1.0f / 60.0f);
    std::size_t frame = 0;
    for (auto _ : state) {
        // Each fighter re-targets the one a few places on every frame, then the crowd moves.
        for (std::size_t i = 0; i < agents.size(); ++i) {
            // Integer division holds the offset for 600 frames: with ten agents, agent 9 chases
            // agent 0 until frame 599, then agent 1.
            NavMeshAgent* target = agents[(i + 1 + frame / 600) % agents.size()];
            agents[i]->set_destination(target->transform().position());
            benchmark::DoNotOptimize(agents[i]->remaining_distance());
        }
        nav.frame_update(1.0f / 60.0f);
        ++frame;
    }
    state.counters["agents"] = count;
}
BENCHMARK(BM_NavAgentsFrame)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
