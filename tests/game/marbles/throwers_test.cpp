#include <cstdio>
#include <random>
#include <string>

#include "marbles_fixture.h"

namespace pp {
namespace {

// How a player throws.
enum class Thrower {
    Aiming,  // throws as the marker crosses the green band's line, up to 12 units (50 ms) off
    Random,  // throws at a random moment up to 3 s after a marble is ready, never looking
};

struct ThrowerCase {
    const char* name;
    Thrower style;
    int fps;
    int fewest_wins;
    int most_wins;
};

// One level played to its end at `fps` by `style`; returns whether it was won.
bool play_level(std::uint64_t seed, Thrower style, int fps) {
    struct Game : testing::MarblesTest {
        explicit Game(std::uint64_t s) : MarblesTest(s) {}
        void TestBody() override {}
        using MarblesTest::bar;
        using MarblesTest::spawner;
        using MarblesTest::start_level;
        using MarblesTest::waiting;
    } g(seed);
    const double dt = 1.0 / fps;
    g.start_level();
    std::mt19937 rng(static_cast<unsigned>(seed) * 2246822519u + 7u);
    std::uniform_real_distribution<double> aim_error(-12.0, 12.0);
    std::uniform_real_distribution<double> wait(0.0, 3.0);
    double aim = barpwr::k_aim + aim_error(rng);
    double ready_at = -1.0;
    double throw_after = wait(rng);
    float last_x = g.bar().rec->anchored_position().x;
    for (double t = 0.0; t < 75.0 && !g.spawner().win && !g.spawner().onetime; t += dt) {
        const float x = g.bar().rec->anchored_position().x;
        const bool ready = g.waiting() != nullptr && !g.bar().stop;
        if (!ready) {
            ready_at = -1.0;
        } else if (ready_at < 0.0) {
            ready_at = t;
        }
        bool fire = false;
        if (ready && style == Thrower::Aiming) {
            fire = (last_x - aim) * (x - aim) <= 0.0f && last_x != x;
        } else if (ready && style == Thrower::Random) {
            fire = t - ready_at >= throw_after;
        }
        if (fire) {
            g.bar().multicoins();
            aim = barpwr::k_aim + aim_error(rng);
            throw_after = wait(rng);
        }
        last_x = x;
        g.engine.frame(dt);
    }
    g.simulate(6.0);
    const bool won = g.spawner().win && g.plays("win") == 1;
    const bool lost = g.spawner().lose && g.plays("lose") == 1;
    EXPECT_NE(won, lost) << "seed " << seed << ": a level ends once, and ends";
    EXPECT_EQ(testing::LevelGame::shown(g.ui().winpanel), won) << "seed " << seed;
    EXPECT_EQ(testing::LevelGame::shown(g.ui().losepanel), lost) << "seed " << seed;
    return won;
}

class Throwers : public ::testing::TestWithParam<ThrowerCase> {};

// On seeds the bar was not tuned on: a player who times the throw to the line wins at any frame
// rate; one who throws at random moments, ignoring the bar, seldom does.
TEST_P(Throwers, OnlyThrowsTimedToTheLineReachTheHole) {
    const ThrowerCase& c = GetParam();
    int wins = 0;
    for (std::uint64_t seed = 101; seed <= 120; ++seed) {
        wins += play_level(seed, c.style, c.fps) ? 1 : 0;
    }
    std::printf("%s: %d of 20 won\n", c.name, wins);
    EXPECT_GE(wins, c.fewest_wins);
    EXPECT_LE(wins, c.most_wins);
}

INSTANTIATE_TEST_SUITE_P(Players, Throwers,
                         ::testing::Values(ThrowerCase{"Aiming30", Thrower::Aiming, 30, 19, 20},
                                           ThrowerCase{"Aiming60", Thrower::Aiming, 60, 19, 20},
                                           ThrowerCase{"Aiming120", Thrower::Aiming, 120, 19, 20},
                                           ThrowerCase{"Aiming240", Thrower::Aiming, 240, 19, 20},
                                           ThrowerCase{"Aiming5", Thrower::Aiming, 5, 15, 20},
                                           ThrowerCase{"Random60", Thrower::Random, 60, 0, 5},
                                           ThrowerCase{"Random120", Thrower::Random, 120, 0, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
