// The guard days headless: simulated seconds per wall second. Day 1 with its crowd of 36 and with
// 300 racers, days 2 and 3 as they are; the marked losers are taken out by hand every half second,
// as a guard would shoot them, so each day goes on.
#include "bench/level_bench.h"
#include "game/guard/Character_Gameplay_3.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/GameManager.h"
#include "game/guard/GameManager_3.h"
#include "game/guard/RacerController.h"
#include "scenes/guard_day1_scene.h"
#include "scenes/guard_day2_scene.h"
#include "scenes/guard_day3_scene.h"

namespace {

using namespace pp;

// Takes out every standing loser of the day the way a hit does for the counting.
template <class Character>
void take_out_losers(Engine& engine, GuardDay& day) {
    for (auto* c : engine.find_objects_of_type<Character>()) {
        if (c->Loser && !c->Dead) {
            c->Dead = true;
            c->game_object().set_tag("Player");
            c->game_object().transform().set_parent(&day.game_object());
            --day.LosersCount;
        }
    }
}

void run_day(benchmark::State& state, const std::function<void(Engine&)>& build,
             void (*take_out)(Engine&, GuardDay&)) {
    const double seconds = 20.0;
    GuardDay* day = nullptr;
    bench::simulated_rate(
        state, seconds,
        [&] {
            auto engine = bench::level_engine(0, build);
            day = engine->find_object_of_type<GuardDay>();
            if (auto* d1 = dynamic_cast<GameManager*>(day)) {
                d1->TapToStart();
            } else if (auto* d3 = dynamic_cast<GameManager_3*>(day)) {
                d3->TapToStart();
            } else {
                day->GameStart = true;  // all that day 2's start does
            }
            return engine;
        },
        [&](Engine& engine) {
            for (double t = 0.0; t < seconds; t += bench::k_dt) {
                if (day->LosersCount > 0 && engine.frame_count() % 30 == 0) {
                    take_out(engine, *day);
                }
                engine.frame(bench::k_dt);
            }
        });
}

void BM_GuardDay1(benchmark::State& state) {
    const auto racers = static_cast<int>(state.range(0));
    run_day(
        state,
        [racers](Engine& e) {
            GuardDay1Options g;
            g.racers = racers;
            build_guard_day1_scene(e, g);
        },
        take_out_losers<CharactesrController>);
    state.counters["racers"] = racers;
}
BENCHMARK(BM_GuardDay1)->Arg(36)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GuardDay2(benchmark::State& state) {
    run_day(
        state, [](Engine& e) { build_guard_day2_scene(e); }, take_out_losers<RacerController>);
}
BENCHMARK(BM_GuardDay2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GuardDay3(benchmark::State& state) {
    run_day(
        state, [](Engine& e) { build_guard_day3_scene(e); }, take_out_losers<Character_Gameplay_3>);
}
BENCHMARK(BM_GuardDay3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
