/*
 * Throws marbles from random marker positions until the level is won or lost, then checks that
 * each lies still inside the pit. The parameter seeds both the engine and the marker, so a failing
 * case can be repeated.
 */
#include <random>
#include <string>

#include "marbles_fixture.h"

namespace pp {
namespace {

using L = MarblesLayout;

class MarblesPit : public testing::MarblesTest, public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    MarblesPit() : MarblesTest(GetParam()) {}
};

// Whatever the marker says, every marble stays in the pit, comes to rest, and the level is decided
// well inside the countdown.
TEST_P(MarblesPit, EveryMarbleComesToRestInsideTheRim) {
    start_level();
    std::mt19937 pick(static_cast<std::uint32_t>(GetParam()));
    std::uniform_real_distribution<float> marker(0.0f, 660.0f);
    while (!spawner().win && !spawner().lose) {
        const int before = spawner().i;
        throw_at(marker(pick));
        ASSERT_TRUE(run_until([&] { return spawner().i > before || spawner().win || spawner().lose; }, 6.0));
    }
    // A fifth marble loses the level at its first touch of the ground, while it still rolls, so it
    // needs this time to brake and settle.
    simulate(4.0);
    EXPECT_GT(ui().t, 30.0f);
    for (lvl5marblectr* m : marbles()) {
        const Vec3 p = body(*m).position();
        EXPECT_LT(std::abs(p.x), L::k_half_width);
        EXPECT_GT(p.z, L::k_back_z);
        EXPECT_LT(p.z, L::k_front_z);
        EXPECT_NEAR(p.y, L::k_marble_radius, 0.02f);
        EXPECT_LT(glm::length(body(*m).velocity()), 1e-3f);
        EXPECT_TRUE(m->onetime);
    }
}

// The end of the range is left out: seeds 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, MarblesPit, ::testing::Range<std::uint64_t>(1, 21),
                         [](const auto& p) { return "Seed" + std::to_string(p.param); });

}  // namespace
}  // namespace pp
