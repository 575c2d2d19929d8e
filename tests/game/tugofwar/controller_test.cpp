/*
 * Runs the tug-of-war scene and checks what starts the contest, how the rope moves, what decides
 * it and which effects follow at what time. The rope runs along z: the player's side is negative,
 * the opponents' positive, and the controller's own transform carries the rope and both teams.
 * After the start, tests set `can_pull` by hand, place the rope, step frames and read rope
 * position, team lists and the "win" or "lose" log lines. A contest is decided by a rope limit or
 * by a team's drops into the dead zone, so limit tests switch the zone off before moving the rope.
 */
#include <cmath>
#include <ostream>
#include <set>

#include "engine/anim/animator.h"
#include "tugofwar_fixture.h"

namespace pp {
namespace {

using testing::TugOfWarTest;

class Contest : public TugOfWarTest {};

TEST_F(Contest, NothingMovesBeforeTheStartButton) {
    EXPECT_FALSE(ctl().game_run);
    EXPECT_TRUE(shown(ui().startpanel));
    EXPECT_FALSE(shown(ctl().panel_arrow));
    // Both values are tried, because once the contest runs each of them moves the rope, in
    // opposite directions.
    ctl().can_pull = true;
    simulate(1.0);
    EXPECT_EQ(rope_z(), 0.0f);
    ctl().can_pull = false;
    simulate(1.0);
    EXPECT_EQ(rope_z(), 0.0f);
}

TEST_F(Contest, TheStartButtonStartsTheContestAndSwapsThePanels) {
    start_level();
    EXPECT_TRUE(ctl().game_run);
    EXPECT_TRUE(shown(ctl().panel_arrow));
    EXPECT_FALSE(shown(ui().startpanel));
    // The shell's countdown bounds the contest.
    EXPECT_TRUE(ui().startcount);
    EXPECT_NEAR(ui().t, 90.0f, 0.1f);
}

TEST_F(Contest, PullingMovesTheRopeTowardThePlayerAtTheBackSpeedAndLettingGoTowardTheOpponents) {
    start_without_arrow();
    const float back = ctl().rope_back_speed;
    const float forward = ctl().rope_forward_speed;
    ASSERT_GT(back, 0.0f);
    ASSERT_GT(forward, 0.0f);
    const float z0 = rope_z();
    ctl().can_pull = true;
    frames(60);
    // Sixty frames make one second, so the distance covered equals the speed. Pulling lowers z,
    // hence the minus sign.
    EXPECT_NEAR(rope_z() - z0, -back, 1e-4f);
    const float z1 = rope_z();
    ctl().can_pull = false;
    frames(30);
    EXPECT_NEAR(rope_z() - z1, 0.5f * forward, 1e-4f);
    // The whole team goes along with the rope.
    const float front = ctl().enemies[0]->transform().position().z;
    frames(30);
    EXPECT_NEAR(ctl().enemies[0]->transform().position().z - front, 0.5f * forward, 1e-4f);
}

struct Limit {
    const char* name;
    // Picks the limit, the side the rope approaches it from and the value of `can_pull`, which
    // have to agree for the rope to cross.
    bool pulling;
    const char* result;
    // GoogleTest finds this by its name and prints the case's name instead of the struct's raw
    // bytes.
    friend void PrintTo(const Limit& c, std::ostream* os) { *os << c.name; }
};

class RopeLimit : public TugOfWarTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(RopeLimit, ReachingALimitPlacesTheRopeExactlyOnItAndDecidesOnce) {
    start_without_arrow();
    switch_dead_zone(false);
    const Limit& c = GetParam();
    const float limit = c.pulling ? ctl().max_dist_rope_player : ctl().max_dist_rope_enemy;
    // A frame's step from here overshoots the limit.
    place_rope(c.pulling ? limit + 0.001f : limit - 0.001f);
    ctl().can_pull = c.pulling;
    frames(1);
    // Exact equality, since the rope has to be set onto the limit: the step that crossed it would
    // otherwise leave it slightly beyond.
    EXPECT_EQ(rope_z(), limit);
    EXPECT_FALSE(ctl().game_run);
    EXPECT_EQ(logged(c.result), 1);
    // The knife's routine plays the only cut sound: the limit plays none of its own.
    EXPECT_EQ(plays("hit2"), 1);
    // `can_pull` stays as it was, so a contest that still ran would move the rope on or log a
    // second result in this second.
    simulate(1.0);
    EXPECT_EQ(rope_z(), limit);
    EXPECT_EQ(logged("win") + logged("lose"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, RopeLimit,
                         ::testing::Values(Limit{"PlayersLimitWins", true, "win"},
                                           Limit{"OpponentsLimitLoses", false, "lose"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Drops {
    const char* name;
    bool opponents;  // whose members are carried into the gap
    // Signed change of the back speed for one drop; the forward speed changes by the opposite
    // amount. An opponent's drop gives +0.25 and -0.25, so the rope moves faster toward the player
    // and slower away.
    float back_step;
    const char* result;
    friend void PrintTo(const Drops& c, std::ostream* os) { *os << c.name; }
};

class DeadZone : public TugOfWarTest, public ::testing::WithParamInterface<Drops> {
  protected:
    // Returned by reference, so a test that resizes the team changes the controller's own list.
    Level_3_Conroller::Team& team() { return GetParam().opponents ? ctl().enemies : ctl().players; }
};

TEST_P(DeadZone, EachDropShiftsBothSpeedsByAQuarterAndTheSeventhMemberLeftDoesNotDecide) {
    start_without_arrow();
    const Drops& c = GetParam();
    ASSERT_EQ(team().size(), 9u);
    for (int drop = 1; drop <= 2; ++drop) {
        const float back = ctl().rope_back_speed;
        const float forward = ctl().rope_forward_speed;
        // A copy of the handle, not a reference to the list's first slot: the drop takes the
        // member out of the list, and `front()` is then the next one.
        Ref<GameObject> member = team().front();
        carry_into_gap(*member);
        ASSERT_EQ(team().size(), 9u - static_cast<std::size_t>(drop)) << "drop " << drop;
        EXPECT_EQ(ctl().rope_back_speed, back + c.back_step);
        EXPECT_EQ(ctl().rope_forward_speed, forward - c.back_step);
        // The member leaves the rope and falls on its own.
        auto* character = member->get_component<Level_3_Character>();
        EXPECT_FALSE(character->active);
        EXPECT_EQ(state_of(*member), "fall");
        EXPECT_FALSE(member->get_component<Rigidbody>()->is_kinematic());
        // Without a parent the member no longer follows the rope's transform, so its body can fall
        // freely.
        EXPECT_EQ(member->transform().parent(), nullptr);
        EXPECT_TRUE(ctl().game_run) << "drop " << drop;
    }
    EXPECT_EQ(logged("win") + logged("lose"), 0);
    // The third drop leaves six: decided at once, wherever the rope stands. The last member is
    // put into the gap by hand, so the rope stays well short of both limits.
    const float z = rope_z();
    GameObject& last = *team().back();
    // The same edge of 1.6 that `carry_into_gap` uses, on the side where this team stands.
    last.transform().set_position(Vec3{0.0f, 0.0f, c.opponents ? 1.6f : -1.6f});
    frames(2);
    EXPECT_EQ(team().size(), 6u);
    EXPECT_FALSE(ctl().game_run);
    EXPECT_EQ(logged(c.result), 1);
    // The tolerance leaves room for the rope's own movement during the two frames.
    EXPECT_NEAR(rope_z(), z, 0.05f);
    EXPECT_GT(ctl().max_dist_rope_enemy - z, 1.0f);
    EXPECT_GT(z - ctl().max_dist_rope_player, 1.0f);
}

TEST_P(DeadZone, AMemberThatComesBackIntoTheZoneIsCountedOnce) {
    start_without_arrow();
    GameObject& member = *team().front();
    carry_into_gap(member);
    const float back = ctl().rope_back_speed;
    ASSERT_EQ(team().size(), 8u);
    // Lifted out of the zone and dropped back in.
    member.transform().set_position(Vec3{0.0f, 5.0f, 0.0f});
    // Two frames last 0.033 s, so at least one physics step of 0.02 s sees the member outside.
    // Without it the return would not be a new contact and the test would prove nothing.
    frames(2);
    member.transform().set_position(Vec3{0.0f, 1.0f, 0.0f});
    frames(2);
    EXPECT_EQ(team().size(), 8u);
    EXPECT_EQ(ctl().rope_back_speed, back);
}

// The start button is not pressed here, yet the rope can still be placed by hand, so the member
// does reach the zone while `game_run` is false.
TEST_P(DeadZone, ContactsBeforeTheStartChangeNothing) {
    const float back = ctl().rope_back_speed;
    GameObject& member = *team().front();
    carry_into_gap(member);
    EXPECT_EQ(team().size(), 9u);
    EXPECT_EQ(ctl().rope_back_speed, back);
    EXPECT_TRUE(member.get_component<Level_3_Character>()->active);
    EXPECT_TRUE(member.get_component<Rigidbody>()->is_kinematic());
}

TEST_P(DeadZone, ContactsAfterTheDecisionChangeNothing) {
    start_without_arrow();
    // The zone is off while the rope travels to the limit, so that the limit decides and both
    // teams keep nine members. It comes back on afterwards to produce the late contact.
    switch_dead_zone(false);
    place_rope(ctl().max_dist_rope_player + 0.001f);
    ctl().can_pull = true;
    frames(1);
    ASSERT_FALSE(ctl().game_run);
    switch_dead_zone(true);
    const float back = ctl().rope_back_speed;
    carry_into_gap(*team().front());
    EXPECT_EQ(team().size(), 9u);
    EXPECT_EQ(ctl().rope_back_speed, back);
    EXPECT_EQ(logged("win") + logged("lose"), 1);
}

TEST_P(DeadZone, ATeamThatStartsBelowSevenIsDecidedByItsFirstDropNotBefore) {
    // Six is already the size at which a third drop decides. The second that follows without a
    // decision shows that the size is judged when a member drops, not on every frame.
    team().resize(6);
    start_without_arrow();
    simulate(1.0);
    EXPECT_TRUE(ctl().game_run);
    carry_into_gap(*team().front());
    EXPECT_FALSE(ctl().game_run);
    EXPECT_EQ(logged(GetParam().result), 1);
}

INSTANTIATE_TEST_SUITE_P(Teams, DeadZone,
                         ::testing::Values(Drops{"Opponents", true, 0.25f, "win"},
                                           Drops{"Players", false, -0.25f, "lose"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Contest, WithNoClampTwoOpposingDropsMakeTheRopeDriftTowardThePlayerWhoIsNotPulling) {
    start_without_arrow();
    carry_into_gap(*ctl().enemies.front());
    carry_into_gap(*ctl().enemies.front());
    // Each opponent's drop takes 0.25 off the forward speed, so two take 0.5 and turn it negative.
    // Seven opponents remain, which leaves the contest running.
    ASSERT_LT(ctl().rope_forward_speed, 0.0f);
    ctl().can_pull = false;
    const float z = rope_z();
    frames(60);
    EXPECT_NEAR(rope_z() - z, ctl().rope_forward_speed, 1e-4f);
    EXPECT_LT(rope_z(), z);
}

TEST_F(Contest, ADroppedMemberIsDestroyedFourSecondsLaterAndTakesNoPartInTheEnd) {
    start_without_arrow();
    Ref<GameObject> first = ctl().enemies.front();
    carry_into_gap(*first);
    // The contact fell in one of the two frames just run, so one frame back is the estimate. The
    // tolerance below covers that doubt and one physics step of 0.02 s.
    const double dropped = engine.unscaled_time() - k_dt;
    carry_into_gap(*ctl().enemies.front());
    carry_into_gap(*ctl().enemies.front());
    ASSERT_FALSE(ctl().game_run);
    // The handle tests false once its object has been destroyed. The end sequence is already
    // running by then, so this also shows that it does not disturb the pending removal.
    ASSERT_TRUE(run_until([&] { return !first; }, 5.0));
    EXPECT_NEAR(engine.unscaled_time() - dropped, 4.0, 2 * k_dt + 0.02);
    // The six left are flung; the cheer is the player's team's.
    simulate(1.0);
    for (const auto& m : ctl().enemies) {
        EXPECT_EQ(state_of(*m), "fall");
    }
    for (const auto& m : ctl().players) {
        EXPECT_EQ(state_of(*m), "happy");
    }
}

// --- the end of the contest --------------------------------------------------------------------

class Ending : public TugOfWarTest {
  protected:
    // Decides by a rope limit and returns the time of the deciding frame.
    double decide(bool won) {
        start_without_arrow();
        switch_dead_zone(false);
        // Limits close by, so that every member still stands on its platform.
        ctl().max_dist_rope_player = -0.5f;
        ctl().max_dist_rope_enemy = 0.5f;
        // Starts a thousandth inside the limit, so the single frame below crosses it and the
        // returned time is that of the decision.
        place_rope(won ? ctl().max_dist_rope_player + 0.001f : ctl().max_dist_rope_enemy - 0.001f);
        ctl().can_pull = won;
        frames(1);
        return engine.unscaled_time();
    }
    std::string knife_state() { return std::string(ctl().knife->current_state()); }
};

TEST_F(Ending, TheKnifeCutsTheRopeThenTheArrowGoesAndTheLosersAreFlungOverTheGap) {
    const double t0 = decide(true);
    EXPECT_EQ(knife_state(), "knife_down");
    EXPECT_EQ(plays("hit2"), 1);
    EXPECT_TRUE(shown(ctl().rope));
    ASSERT_TRUE(run_until([&] { return !shown(ctl().rope); }, 1.0));
    // A delayed step shows in the first frame at or after its due time, so it can be seen up to
    // one frame late.
    EXPECT_NEAR(engine.unscaled_time() - t0, 0.1, k_dt + 1e-6);
    ASSERT_TRUE(run_until([&] { return !shown(ctl().panel_arrow); }, 1.0));
    EXPECT_NEAR(engine.unscaled_time() - t0, 0.6, k_dt + 1e-6);
    // The impulse lands at the next physics step: (0, 9k, -27), k in {3, 4, 5}; gravity has taken at
    // most two steps' worth since.
    frames(1);
    std::set<int> ks;
    for (const auto& m : ctl().enemies) {
        Rigidbody* body = m->get_component<Rigidbody>();
        EXPECT_FALSE(body->is_kinematic());
        const Vec3 v = body->velocity();
        EXPECT_NEAR(v.z, -27.0f / body->mass(), 0.2f);
        // Undoes two steps of gravity, turns velocity back into impulse and divides by 9. With
        // mass 1 and k = 4, v.y is 36 - 0.39 = 35.61, which gives 4.0. Had gravity acted for one
        // step only, the result would be 4.02, and rounding still yields 4.
        const int k = static_cast<int>(std::lround((v.y + 2.0f * 0.02f * 9.81f) * body->mass() / 9.0f));
        EXPECT_GE(k, 3);
        EXPECT_LE(k, 5);
        ks.insert(k);
        EXPECT_EQ(state_of(*m), "fall");
    }
    EXPECT_GT(ks.size(), 1u) << "each member draws its own k";
    for (const auto& m : ctl().players) {
        EXPECT_EQ(state_of(*m), "happy");
        // The winners' bodies stay kinematic, so neither gravity nor an impulse moves them.
        EXPECT_TRUE(m->get_component<Rigidbody>()->is_kinematic());
    }
}

TEST_F(Ending, AWinPlaysTheWinSoundAndTheConfettiAtOnceAndShowsTheWinPanelFourSecondsLater) {
    const double t0 = decide(true);
    ASSERT_TRUE(run_until([&] { return plays("win") == 1; }, 1.0));
    // The win sound shares its moment with the fling, 0.6 s after the decision. The panel follows
    // 4 s after that, hence 4.6 below.
    EXPECT_NEAR(engine.unscaled_time() - t0, 0.6, k_dt + 1e-6);
    for (const auto& c : ctl().confetti) {
        EXPECT_TRUE(c->is_playing());
    }
    EXPECT_FALSE(shown(ctl().panel_win));
    ASSERT_TRUE(run_until([&] { return shown(ctl().panel_win); }, 5.0));
    EXPECT_NEAR(engine.unscaled_time() - t0, 4.6, k_dt + 1e-6);
    EXPECT_FALSE(shown(ctl().panel_lose));
    EXPECT_FALSE(shown(ctl().looseobj));
    EXPECT_EQ(plays("lose"), 0);
}

TEST_F(Ending, ALossPlaysTheLoseSoundWithTheLosePanelFourSecondsAfterTheCut) {
    const double t0 = decide(false);
    // One second lies after the fling at 0.6 s and before the panel at 4.6 s, so the losers
    // already fly while the lose sound is still to come.
    simulate(1.0);
    EXPECT_EQ(plays("lose"), 0);
    for (const auto& c : ctl().confetti) {
        EXPECT_FALSE(c->is_playing());
    }
    for (const auto& m : ctl().players) {
        EXPECT_GT(m->get_component<Rigidbody>()->velocity().z, 0.0f) << "flung toward +z, over the gap";
    }
    ASSERT_TRUE(run_until([&] { return shown(ctl().panel_lose); }, 5.0));
    EXPECT_NEAR(engine.unscaled_time() - t0, 4.6, k_dt + 1e-6);
    EXPECT_EQ(plays("lose"), 1);
    EXPECT_TRUE(shown(ctl().looseobj));
    EXPECT_FALSE(shown(ctl().panel_win));
    EXPECT_EQ(plays("win"), 0);
}

TEST_F(Ending, ALossByADropPlaysTheCutSoundTwice) {
    start_without_arrow();
    // Three drops take the team from nine to six, which decides the contest. A decision by a rope
    // limit plays this sound once, as `RopeLimit` checks; here the count is two.
    for (int k = 0; k < 3; ++k) {
        carry_into_gap(*ctl().players.front());
    }
    ASSERT_FALSE(ctl().game_run);
    EXPECT_EQ(plays("hit2"), 2);
}

}  // namespace
}  // namespace pp
