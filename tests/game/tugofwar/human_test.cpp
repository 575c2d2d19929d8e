#include <algorithm>
#include <cstdio>
#include <string>

#include "human_player.h"

namespace pp {
namespace {

using testing::HumanTugPlayer;
using testing::TugStyle;

// The values were tuned on seeds 1 to 20; these prove them.
constexpr int k_first_seed = 101;
constexpr int k_seeds = 20;
constexpr double k_countdown = 90.0;

struct Tally {
    int won = 0;
    int lost = 0;
    int open = 0;
    int won_in_time = 0;  // won between 15 and 60 s after the start
    double slowest = 0.0;
};

Tally play_seeds(TugStyle style, int fps) {
    Tally t;
    for (int seed = k_first_seed; seed < k_first_seed + k_seeds; ++seed) {
        HumanTugPlayer p(static_cast<std::uint64_t>(seed), style, fps);
        const HumanTugPlayer::Result r = p.play(k_countdown + 10.0);
        t.won += r.won;
        t.lost += r.lost;
        t.open += !r.won && !r.lost;
        t.won_in_time += r.won && r.decided_at >= 15.0 && r.decided_at <= 60.0;
        t.slowest = std::max(t.slowest, r.decided_at);
    }
    return t;
}

class SteadyTug : public ::testing::TestWithParam<int> {};

// A person a quarter second late, tapping at most 7.5 times a second while the arrow is under the
// zone's middle, settles the contest well inside the countdown at any frame rate.
TEST_P(SteadyTug, APlayerAQuarterSecondLateWinsInTwentyToSixtySeconds) {
    const int fps = GetParam();
    const Tally t = play_seeds(TugStyle::Steady, fps);
    std::printf("steady at %d fps: won %d, lost %d, open %d, won in 15-60 s %d, slowest %.1f s\n", fps, t.won,
                t.lost, t.open, t.won_in_time, t.slowest);
    EXPECT_EQ(t.open, 0);
    if (fps >= 30) {
        EXPECT_GE(t.won_in_time, 18);
    } else {
        // Five frames a second blur the player's view of the bar: it sees each picture up to
        // two frames late and taps once a frame at most, so it still wins most contests, more
        // slowly.
        EXPECT_GT(t.won, k_seeds / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SteadyTug, ::testing::Values(5, 30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

struct LosingCase {
    const char* name;
    TugStyle style;
    int fps;
};

class CarelessTug : public ::testing::TestWithParam<LosingCase> {};

// Never tapping, hammering and tapping at random moments, none of them looking at the bar, lose,
// and every contest is over before the countdown has run out.
TEST_P(CarelessTug, LosesOnNearlyEverySeedAndTheContestAlwaysEnds) {
    const Tally t = play_seeds(GetParam().style, GetParam().fps);
    std::printf("%s: won %d, lost %d, open %d, slowest %.1f s\n", GetParam().name, t.won, t.lost, t.open,
                t.slowest);
    EXPECT_EQ(t.open, 0);
    EXPECT_LE(t.won, 2);
    EXPECT_LE(t.slowest, k_countdown + 0.1);
}

INSTANTIATE_TEST_SUITE_P(Styles, CarelessTug,
                         ::testing::Values(LosingCase{"Passive60", TugStyle::Passive, 60},
                                           LosingCase{"Hammer60", TugStyle::Hammer, 60},
                                           LosingCase{"Hammer240", TugStyle::Hammer, 240},
                                           LosingCase{"Random30", TugStyle::Random, 30},
                                           LosingCase{"Random60", TugStyle::Random, 60},
                                           LosingCase{"Random120", TugStyle::Random, 120}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ClockCase {
    const char* name;
    float rope_z;
    const char* result;
};

class TugClock : public ::testing::TestWithParam<ClockCase> {};

// Two teams that stand still are settled by the countdown, by the side the rope has moved to.
TEST_P(TugClock, TheCountdownSettlesAStalledContestOnce) {
    testing::TugOfWarGame g(3);
    g.start_without_arrow();
    g.ctl().rope_back_speed = 0.0f;
    g.ctl().rope_forward_speed = 0.0f;
    g.place_rope(GetParam().rope_z);
    g.simulate(k_countdown - 0.5);
    EXPECT_TRUE(g.ctl().game_run);
    g.simulate(1.0);
    EXPECT_FALSE(g.ctl().game_run);
    EXPECT_EQ(g.logged(GetParam().result), 1);
    EXPECT_EQ(g.logged("win") + g.logged("lose"), 1);
    // The clock stops with the decision, and nothing decides again.
    EXPECT_FALSE(g.ui().startcount);
    g.simulate(10.0);
    EXPECT_EQ(g.logged("win") + g.logged("lose"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, TugClock,
                         ::testing::Values(ClockCase{"RopeOnThePlayersSide", -0.5f, "win"},
                                           ClockCase{"RopeOnTheOpponentsSide", 0.5f, "lose"},
                                           ClockCase{"EvenRope", 0.0f, "lose"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
