#include <algorithm>
#include <cmath>
#include <set>

#include "marbles_fixture.h"

namespace pp {
namespace {

using testing::MarblesTest;

// Throws count once the start button has started the level.
class PowerBar : public MarblesTest {
  protected:
    void SetUp() override { start_level(); }
};

struct SweepCase {
    const char* name;
    float powertime;
};

class PowerBarSweep : public MarblesTest, public ::testing::WithParamInterface<SweepCase> {};

// The fill climbs by 0.35 × frame time / powertime, turns exactly at full with `timeat` reset to
// `powertime`, and turns again at empty; the marker rides at fill × 660 all the way.
TEST_P(PowerBarSweep, RisesFallsAndTurnsAtBothEnds) {
    const float powertime = GetParam().powertime;
    bar().powertime = powertime;
    bar().timeat = 0.0f;
    fill().set_fill_amount(0.0f);
    const double sweep = powertime / 0.35;
    const double t0 = engine.unscaled_time();
    double turned_at_top = -1.0;
    double turned_at_bottom = -1.0;
    bool was_falling = bar().backtoback;
    while (engine.unscaled_time() - t0 < 2.0 * sweep + 0.5) {
        frames(1);
        ASSERT_FLOAT_EQ(bar().rec->anchored_position().x, fill().fill_amount() * 660.0f);
        if (bar().backtoback && !was_falling) {
            turned_at_top = engine.unscaled_time() - t0;
            EXPECT_FLOAT_EQ(fill().fill_amount(), 1.0f);
            EXPECT_FLOAT_EQ(bar().timeat, powertime);
        }
        if (!bar().backtoback && was_falling) {
            turned_at_bottom = engine.unscaled_time() - t0;
            EXPECT_FLOAT_EQ(fill().fill_amount(), 0.0f);
        }
        was_falling = bar().backtoback;
    }
    EXPECT_NEAR(turned_at_top, sweep, 2 * k_dt);
    EXPECT_NEAR(turned_at_bottom - turned_at_top, sweep, 2 * k_dt);
}

INSTANTIATE_TEST_SUITE_P(Powertime, PowerBarSweep,
                         ::testing::Values(SweepCase{"One", 1.0f}, SweepCase{"Two", 2.0f},
                                           SweepCase{"Half", 0.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PowerBar, AThrowFreezesTheBarWhereItStands) {
    simulate(1.0);
    bar().multicoins();
    ASSERT_TRUE(bar().stop);
    const float at = fill().fill_amount();
    const float x = bar().rec->anchored_position().x;
    simulate(0.5);
    EXPECT_FLOAT_EQ(fill().fill_amount(), at);
    EXPECT_FLOAT_EQ(bar().rec->anchored_position().x, x);
}

// --- the force bands ----------------------------------------------------------------------------

enum class Pull { Left, Straight, Right };

struct BandCase {
    const char* name;
    float x;
    Pull pull;
};

class ThrowBands : public MarblesTest, public ::testing::WithParamInterface<BandCase> {
  protected:
    void SetUp() override { start_level(); }
};

// One force-mode push: the velocity after the first physics step is force × 0.02 s / mass (and
// gravity's pull in y).
TEST_P(ThrowBands, TheMarkerChoosesTheForce) {
    Rigidbody& rb = body(last_marble());
    ASSERT_TRUE(rb.is_kinematic());
    throw_at(GetParam().x);
    EXPECT_FALSE(rb.is_kinematic());
    engine.frame(Engine::fixed_delta_time());  // exactly one physics step
    const float per_newton = Engine::fixed_delta_time() / MarblesLayout::k_marble_mass;
    const Vec3 force = rb.velocity() / per_newton;
    // Pushed once: in the air the forward speed then holds.
    engine.frame(Engine::fixed_delta_time());
    EXPECT_NEAR(rb.velocity().z / per_newton, force.z, 0.05f);
    EXPECT_NEAR(force.y, 100.0f - 9.81f * MarblesLayout::k_marble_mass, 1.0f);
    switch (GetParam().pull) {
        case Pull::Straight:
            // Leaning by the marker's distance from the band's middle line.
            EXPECT_NEAR(force.x, (GetParam().x - barpwr::k_aim) * barpwr::k_lean, 0.05f);
            EXPECT_NEAR(force.z, 1000.0f, 0.05f);
            break;
        case Pull::Left:
        case Pull::Right: {
            const float sign = GetParam().pull == Pull::Left ? -1.0f : 1.0f;
            EXPECT_GE(sign * force.x, 100.0f - 0.01f);
            EXPECT_LE(sign * force.x, 149.0f + 0.01f);
            EXPECT_GE(force.z, 800.0f - 0.05f);
            EXPECT_LE(force.z, 1049.0f + 0.05f);
            // Whole numbers.
            EXPECT_NEAR(force.x, std::round(force.x), 0.01f);
            EXPECT_NEAR(force.z, std::round(force.z), 0.05f);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Marker, ThrowBands,
                         ::testing::Values(BandCase{"Empty", 0.0f, Pull::Left},
                                           BandCase{"JustLeftOfTheBand", 263.9f, Pull::Left},
                                           BandCase{"LeftEdge", 264.0f, Pull::Straight},
                                           BandCase{"Middle", 330.0f, Pull::Straight},
                                           BandCase{"RightEdge", 396.0f, Pull::Straight},
                                           BandCase{"JustRightOfTheBand", 396.1f, Pull::Right},
                                           BandCase{"Full", 660.0f, Pull::Right}),
                         [](const auto& p) { return std::string(p.param.name); });

// Over many throws the side forces cover their whole ranges, ends included.
TEST_F(PowerBar, SideForcesAreDrawnOverTheirWholeRanges) {
    std::set<int> xs;
    std::set<int> zs;
    const float per_newton = Engine::fixed_delta_time() / MarblesLayout::k_marble_mass;
    for (int k = 0; k < 400; ++k) {
        Rigidbody& rb = body(last_marble());
        throw_at(k_left);
        engine.frame(Engine::fixed_delta_time());
        xs.insert(static_cast<int>(std::lround(rb.velocity().x / per_newton)));
        zs.insert(static_cast<int>(std::lround(rb.velocity().z / per_newton)));
        // Hand the turn back at once for the next throw.
        rb.set_kinematic(true);
        rb.game_object().set_tag("Untagged");
        rb.game_object().set_active(false);
        bar().stop = false;
        spawner().i = 1;
        spawner().insmarble = false;
        frames(1);
    }
    EXPECT_EQ(*xs.begin(), -149);
    EXPECT_EQ(*xs.rbegin(), -100);
    EXPECT_EQ(*zs.begin(), 800);
    EXPECT_EQ(*zs.rbegin(), 1049);
    EXPECT_EQ(xs.size(), 50u);
}

// --- throws that do nothing ---------------------------------------------------------------------

struct IgnoredCase {
    const char* name;
    void (*arrange)(MarblesTest& t, barpwr& bar, lvl5marbleinstant& spawner);
};

class IgnoredThrow : public MarblesTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredThrow, LeavesTheMarbleWaitingAndTheBarAsItWas) {
    simulate(0.5);
    Rigidbody& rb = body(last_marble());
    GetParam().arrange(*this, bar(), spawner());
    const bool was_stopped = bar().stop;
    bar().multicoins();
    EXPECT_EQ(bar().stop, was_stopped);
    simulate(0.5);
    EXPECT_TRUE(rb.is_kinematic());
    EXPECT_EQ(rb.position(), Vec3(0.0f, MarblesLayout::k_spawn_height, 0.0f));
    EXPECT_FALSE(cam().followmbl);
}

INSTANTIATE_TEST_SUITE_P(
    When, IgnoredThrow,
    ::testing::Values(
        IgnoredCase{"TheBarIsFrozen", [](MarblesTest&, barpwr& b, lvl5marbleinstant&) { b.stop = true; }},
        IgnoredCase{"TheLevelIsWon", [](MarblesTest&, barpwr&, lvl5marbleinstant& s) { s.win = true; }},
        IgnoredCase{"TheLevelIsLost", [](MarblesTest&, barpwr&, lvl5marbleinstant& s) { s.lose = true; }}),
    [](const auto& p) { return std::string(p.param.name); });

// A tap in the frame between one marble coming to rest and the next one appearing finds no marble
// waiting: it must neither push the resting one again nor freeze the bar for good.
TEST_F(PowerBar, AThrowWithNoMarbleWaitingIsIgnoredAndTheNextOneCanBeThrown) {
    lvl5marblectr& first = last_marble();
    throw_and_wait(k_left);
    ASSERT_EQ(spawner().i, 2);
    // Untag the new marble, as if it had not appeared yet.
    GameObject* second = waiting();
    ASSERT_NE(second, nullptr);
    second->set_tag("Untagged");
    const Vec3 rest = body(first).position();
    bar().multicoins();
    EXPECT_FALSE(bar().stop);
    simulate(0.5);
    EXPECT_NEAR(glm::length(body(first).position() - rest), 0.0f, 1e-4f);
    second->set_tag("marble");
    bar().multicoins();
    EXPECT_TRUE(bar().stop);
    EXPECT_FALSE(second->get_component<Rigidbody>()->is_kinematic());
}

class BeforeStart : public MarblesTest {};

// A throw from under the start panel (the button or the Space key) does nothing: the marble
// waits and the bar sweeps on until the level has started.
TEST_F(BeforeStart, AThrowBeforeTheStartButtonIsIgnored) {
    ASSERT_FALSE(ui().startcount);
    Rigidbody& rb = body(last_marble());
    throw_at(k_straight);
    simulate(0.3);
    EXPECT_TRUE(rb.is_kinematic());
    EXPECT_FALSE(bar().stop);
    EXPECT_FALSE(cam().followmbl);
    start_level();
    throw_at(k_straight);
    simulate(0.3);
    EXPECT_FALSE(rb.is_kinematic());
    EXPECT_GT(rb.position().z, 0.5f);
}

}  // namespace
}  // namespace pp
