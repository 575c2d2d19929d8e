// Headless cost of the animation controllers: a frame of 200 animators (states by name and by
// bool parameters, events) without posing, and the same with posing as a window does it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/core/engine.h"

namespace {

using namespace pp;

// Even objects start a state by name and odd ones through a bool parameter, so both ways of
// driving an animator are in the mix. With n = 200, i % 4 gives 50 "run", 50 "idle3" and 100 set
// by "Run".
std::unique_ptr<Engine> crowd(int n, bool posing) {
    EngineOptions o;
    o.seed = 1;
    auto e = std::make_unique<Engine>(std::move(o));
    e->system<AnimationSystem>().set_posing(posing);
    for (int i = 0; i < n; ++i) {
        GameObject& c = e->create_object("contestant");
        build_character(*e, c, CharacterLook::contestant(i));
        Animator* a = c.get_component<Animator>();
        if (i % 2 == 0) {
            a->play(i % 4 == 0 ? "run" : "idle3");
        } else {
            a->set_bool("Run", true);
            // The handler does nothing, so any event dispatch that gets timed carries no handler
            // work.
            a->add_event_handler("JumpEnd", [] {});
        }
    }
    return e;
}

void BM_AnimatorsHeadless(benchmark::State& state) {
    auto e = crowd(static_cast<int>(state.range(0)), false);
    auto& system = e->system<AnimationSystem>();
    for (auto _ : state) {
        // Calling the system directly, not the engine's frame, keeps the other systems out of the
        // figure.
        system.frame_update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsHeadless)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_AnimatorsPosing(benchmark::State& state) {
    auto e = crowd(static_cast<int>(state.range(0)), true);
    auto& system = e->system<AnimationSystem>();
    for (auto _ : state) {
        system.frame_update(1.0f / 60.0f);
        // Posing follows the update, so it works on the states this iteration has just advanced.
        system.pose_all();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsPosing)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
