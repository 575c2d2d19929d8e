#include "game/marbles/MarbleClack.h"
#include "marbles_fixture.h"

namespace pp {
namespace {

using testing::MarblesTest;

class MarbleSound : public MarblesTest {
  protected:
    void SetUp() override { start_level(); }
    std::vector<float> clack_volumes() {
        std::vector<float> out;
        for (const auto& r : static_cast<NullAudioDevice&>(engine.audio()).history()) {
            if (r.started && r.clip == "clack")
                out.push_back(r.volume);
        }
        return out;
    }
    // Lets the waiting marble drop from `height` above the sand.
    void drop_from(float height) {
        Rigidbody& rb = body(last_marble());
        rb.game_object().transform().set_position(Vec3{1.0f, MarblesLayout::k_marble_radius + height, 3.0f});
        rb.set_kinematic(false);
    }
};

TEST_F(MarbleSound, AThrownMarbleClacksOnceWhenItLandsAndNotWhileItRolls) {
    throw_at(k_straight);
    simulate(1.5);
    EXPECT_EQ(clack_volumes().size(), 1u);
}

// A knock below the threshold is silent; rolling and settling stay well under it.
TEST_F(MarbleSound, AKnockBelowTheThresholdIsSilent) {
    lvl5marblectr& m = last_marble();
    m.get_component<MarbleClack>()->min_speed = 2.0f;
    drop_from(0.1f);  // lands at 1.4 m/s
    simulate(1.0);
    EXPECT_TRUE(m.timerone);
    EXPECT_TRUE(clack_volumes().empty());
}

TEST_F(MarbleSound, AHarderKnockIsLouder) {
    throw_and_wait(k_left);
    const auto soft = clack_volumes();
    ASSERT_EQ(soft.size(), 1u);
    drop_from(1.0f);
    simulate(1.0);
    const auto both = clack_volumes();
    ASSERT_GE(both.size(), 2u);
    EXPECT_GT(both[1], soft[0]);
}

}  // namespace
}  // namespace pp
