/*
 * Plays the carving part of the dalgona level with simulated touches and checks how a candy is won
 * or broken. SetUp opens box 1 and presses start, so each test begins with an active candy and no
 * finger down. Holding runs the needle along the outline and fills the stroke timer, and lifting
 * stops the needle and sets the timer back to 0. Reaching the last check point wins, while holding
 * one stroke up to max_time breaks the candy. Some tests move check points or change max_time and
 * actual_part directly, to reach a state without carving up to it.
 */
#include <cmath>

#include "dalgona_fixture.h"

namespace pp {
namespace {

using testing::DalgonaTest;

class DalgonaCarving : public DalgonaTest {
  protected:
    void SetUp() override { start_carving(1); }
    // The needle's own position, which is what check points are measured against; rig() is the
    // object that travels along the path.
    Vec3 tip() { return candy().needle->transform().position(); }
    Vec3 rig() { return candy().dot_path->transform().position(); }
    // Index of the last check point, which is also the index of the last segment, as the lists run
    // in parallel.
    int last() { return static_cast<int>(candy().list_dalgona_part_pos.size()) - 1; }
    std::size_t logged(const char* line) { return engine.log().count(line); }
    // Strokes of at most 2 s with short rests until `done` holds or `limit` seconds pass.
    template <class F>
    bool carve_until(F done, double limit) {
        const double end = engine.unscaled_time() + limit;
        while (!done() && engine.unscaled_time() < end) {
            hold();
            // Lifting at 2 s stays clear of the warning at 2.5 s and the break at 4 s. The 2.5 s
            // here only bounds the wait.
            run_until([&] { return done() || candy().timer >= 2.0f; }, 2.5);
            lift();
            if (done()) {
                break;
            }
            // A quarter of a second with the finger up; the release sets the stroke timer back, so
            // the next stroke has its full time again.
            frames(15);
        }
        // Asked once more because the loop also ends when the time runs out.
        return done();
    }
};

// One press and release: the panel, the path, the animation and the timers must all follow the
// finger, and the needle must keep its place between strokes.
TEST_F(DalgonaCarving, APressRunsTheNeedleAndAReleaseStopsIt) {
    hold();
    frames(1);
    EXPECT_TRUE(shown(countdown().animpanel));
    EXPECT_TRUE(candy().dot_path->is_playing());
    EXPECT_EQ(candy().actual_anim, "needle_zigzag_simple");
    EXPECT_TRUE(candy().anim->is_in_state("needle_zigzag_simple"));
    const Vec3 start = rig();
    frames(30);
    EXPECT_NEAR(distance(rig(), start), 0.25f, 0.02f);  // half a second at 0.5 a second
    lift();
    frames(1);
    EXPECT_FALSE(shown(countdown().animpanel));
    EXPECT_FALSE(candy().dot_path->is_playing());
    EXPECT_EQ(candy().actual_anim, "needle_idle");
    EXPECT_TRUE(candy().anim->is_in_state("needle_idle"));
    EXPECT_EQ(candy().timer, 0.0f);
    EXPECT_EQ(candy().vibrate_timer_success, 0.0f);
    const Vec3 rest = rig();
    frames(30);
    // Exact equality on purpose: a stopped needle may not drift at all in half a second.
    EXPECT_EQ(rig(), rest);
    // The next press goes on from there.
    hold();
    frames(10);
    EXPECT_GT(distance(rig(), rest), 0.05f);
}

TEST_F(DalgonaCarving, AStrokeOfTheFullLimitBreaksTheCandyOnCourse) {
    const double pressed = engine.time();
    hold();
    ASSERT_TRUE(run_until([&] { return !candy().active; }, 5.0));
    // The default limit is 4 s; the tolerance of 0.05 s is three frames, for the press landing a
    // frame later and for rounding to whole frames.
    EXPECT_NEAR(engine.time() - pressed, 4.0, 0.05);
    EXPECT_EQ(logged("timeout"), 1u);
    EXPECT_EQ(logged("you lose"), 1u);
    EXPECT_EQ(logged("you won"), 0u);
    EXPECT_FALSE(candy().dot_path->is_playing());
    EXPECT_EQ(candy().actual_anim, "needle_idle");
    // The centre shatters and the segment under the needle cracks.
    EXPECT_FALSE(shown(candy().dalgona_center));
    for (const auto& piece : candy().dalgona_center_break_parts) {
        EXPECT_TRUE(shown(piece));
    }
    // actual_part is the next segment to be carved, so it names the one the needle was working on
    // when the candy broke.
    const auto at = static_cast<std::size_t>(candy().actual_part);
    EXPECT_FALSE(shown(candy().dalgona_parts[at]));
    EXPECT_TRUE(shown(candy().dalgona_break_parts[at]));
    // The countdown stops and goes; the camera turns to the enemy figure.
    EXPECT_FALSE(countdown().active);
    EXPECT_FALSE(shown(timer_panel()));
    EXPECT_FALSE(shown(named("player")));
    // The lose sound and the panels come 3 s later.
    simulate(2.9);
    EXPECT_TRUE(starts("lose").empty());
    EXPECT_FALSE(shown(ui().losepanel));
    // 2.9 s and 0.15 s make 3.05 s, so the two checks stand on either side of the 3 s delay.
    simulate(0.15);
    EXPECT_EQ(starts("lose").size(), 1u);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_TRUE(shown(countdown().looseobj));
    EXPECT_FALSE(shown(ui().winpanel));
}

// The finger is down for 7.8 s in all with a single frame between, yet nothing breaks, because the
// limit applies to one stroke. Only the last 0.2 s takes the second stroke to 4.1 s, past the
// limit.
TEST_F(DalgonaCarving, LiftingForOneFrameStartsTheCountAgain) {
    hold();
    simulate(3.9);
    lift();
    frames(1);
    hold();
    simulate(3.9);
    EXPECT_TRUE(candy().active);
    EXPECT_EQ(logged("timeout"), 0u);
    simulate(0.2);
    EXPECT_EQ(logged("timeout"), 1u);
}

TEST_F(DalgonaCarving, SuccessPulsesUntilTheWarningThenOnlyFailurePulses) {
    const double pressed = engine.time();
    hold();
    // Negative means the warning has not been seen yet, so only the first frame that shows it is
    // recorded.
    double warned = -1.0;
    while (engine.time() - pressed < 3.9) {
        frames(1);
        if (warned < 0.0 && candy().actual_anim == "needle_zigzag_timeout") {
            warned = engine.time() - pressed;
        }
    }
    // The warning covers the last 1.5 s of a stroke: 4 s less 1.5 s is 2.5 s.
    EXPECT_NEAR(warned, 2.5, 0.03);
    EXPECT_TRUE(candy().anim->is_in_state("needle_zigzag_timeout"));
    const auto good = pulses(HapticKind::Success);
    const auto bad = pulses(HapticKind::Failure);
    // Success pulses come every 0.5 s before the warning, so at least those at 0.5, 1.0, 1.5 and
    // 2.0 s are there. Failure pulses come every 0.15 s in the 1.4 s that remain, which leaves
    // room for more than the six asked for.
    ASSERT_GE(good.size(), 4u);
    ASSERT_GE(bad.size(), 6u);
    // One interval after the stroke starts, then one an interval apart.
    EXPECT_NEAR(good[0].time - pressed, 0.5, 0.04);
    for (std::size_t i = 1; i < good.size(); ++i) {
        EXPECT_NEAR(good[i].time - good[i - 1].time, 0.5, 0.04);
    }
    EXPECT_LT(good.back().time - pressed, 2.5);
    EXPECT_GT(bad.front().time - pressed, 2.5);
    for (std::size_t i = 1; i < bad.size(); ++i) {
        EXPECT_NEAR(bad[i].time - bad[i - 1].time, 0.15, 0.04);
    }
    // Lifting leaves the warning; the next stroke starts calm with its haptic timers from 0.
    lift();
    frames(1);
    EXPECT_EQ(candy().actual_anim, "needle_idle");
    EXPECT_EQ(candy().vibrate_timer_failure, 0.0f);
    // Without this the pulses of the first stroke would be counted with those of the second.
    Haptics::clear_history();
    const double again = engine.time();
    hold();
    frames(1);
    EXPECT_EQ(candy().actual_anim, "needle_zigzag_simple");
    // Long enough for one success pulse at 0.5 s and too short for a second at 1.0 s.
    simulate(0.6);
    ASSERT_EQ(pulses(HapticKind::Success).size(), 1u);
    EXPECT_NEAR(pulses(HapticKind::Success)[0].time - again, 0.5, 0.04);
    EXPECT_TRUE(pulses(HapticKind::Failure).empty());
}

// With a limit of 1.2 s the warning would have to start 0.3 s before the press, so it is on from
// the first frame and no success pulse fits in. At 0.15 s apart, 1.2 s has room for about eight
// failure pulses.
TEST_F(DalgonaCarving, ALimitOfOneAndAHalfSecondsOrLessWarnsTheWholeStroke) {
    candy().max_time = 1.2f;
    const double pressed = engine.time();
    hold();
    frames(1);
    EXPECT_EQ(candy().actual_anim, "needle_zigzag_timeout");
    ASSERT_TRUE(run_until([&] { return !candy().active; }, 2.0));
    EXPECT_NEAR(engine.time() - pressed, 1.2, 0.04);
    EXPECT_TRUE(pulses(HapticKind::Success).empty());
    EXPECT_GE(pulses(HapticKind::Failure).size(), 5u);
}

// No finger is down in this test: check points are moved under the resting needle, and being in
// reach is enough to carve a segment.
TEST_F(DalgonaCarving, OnlyTheNextCheckPointCountsAndAtMostOneAFrame) {
    frames(1);
    // A later check point under the tip counts nothing.
    candy().list_dalgona_part_pos[3]->transform().set_position(tip());
    frames(2);
    EXPECT_EQ(candy().actual_part, 0);
    EXPECT_FALSE(shown(candy().dalgona_break_parts[3]));
    // Two in reach at once are taken one frame after the other.
    candy().list_dalgona_part_pos[0]->transform().set_position(tip());
    candy().list_dalgona_part_pos[1]->transform().set_position(tip());
    frames(1);
    EXPECT_EQ(candy().actual_part, 1);
    EXPECT_TRUE(shown(candy().dalgona_break_parts[0]));
    EXPECT_FALSE(shown(candy().dalgona_parts[0]));
    EXPECT_FALSE(shown(candy().dalgona_break_parts[1]));
    frames(1);
    EXPECT_EQ(candy().actual_part, 2);
    EXPECT_TRUE(shown(candy().dalgona_break_parts[1]));
    // Check point 3, still under the tip, is next only after 2.
    frames(1);
    // Still 2, because check point 2 is out of reach, and a later one cannot be taken in its
    // place.
    EXPECT_EQ(candy().actual_part, 2);
}

TEST_F(DalgonaCarving, TheLastCheckPointWinsAtOnceEvenInTheWarning) {
    // Under 1.5 s, so the stroke is in the warning from its first frame.
    candy().max_time = 1.0f;
    // The outline closes where the needle starts, at the last check point.
    candy().actual_part = last();
    hold();
    frames(1);
    EXPECT_EQ(logged("you won"), 1u);
    EXPECT_GT(candy().vibrate_timer_failure, 0.0f);  // the press frame was in the warning
    EXPECT_FALSE(candy().active);
    EXPECT_EQ(candy().actual_anim, "needle_idle");
    EXPECT_TRUE(shown(candy().dalgona_break_parts[static_cast<std::size_t>(last())]));
    EXPECT_FALSE(shown(candy().dalgona_parts[static_cast<std::size_t>(last())]));
    EXPECT_EQ(starts("win").size(), 1u);
    // Twice the limit with the finger still down: a candy that is won no longer runs its stroke
    // timer out.
    simulate(2.0);
    EXPECT_EQ(logged("timeout"), 0u);
}

// The last segment is the exception to the rule that a break cracks the segment under the needle:
// it stays whole, and the one carved before it stays cracked.
TEST_F(DalgonaCarving, BreakingOnTheLastSegmentLeavesItIntact) {
    ASSERT_TRUE(carve_until([&] { return candy().actual_part == last(); }, 40.0));
    // Cuts the final stroke to 0.3 s, so that the candy breaks before the needle gets to the last
    // check point.
    candy().max_time = 0.3f;
    hold();
    ASSERT_TRUE(run_until([&] { return !candy().active; }, 1.0));
    EXPECT_EQ(logged("you lose"), 1u);
    const auto at = static_cast<std::size_t>(last());
    EXPECT_TRUE(shown(candy().dalgona_parts[at]));
    EXPECT_FALSE(shown(candy().dalgona_break_parts[at]));
    EXPECT_TRUE(shown(candy().dalgona_break_parts[at - 1]));
}

TEST_F(DalgonaCarving, WinningPlaysTheSoundAtOnceAndShowsTheWinPanelThreeSecondsLater) {
    ASSERT_TRUE(carve_until([&] { return !candy().active; }, 40.0));
    ASSERT_EQ(logged("you won"), 1u);
    // Every segment has to be carved, and the indexes start at 0, so the count is one more than
    // the last index.
    EXPECT_EQ(carved_parts(), last() + 1);
    EXPECT_EQ(starts("win").size(), 1u);
    EXPECT_TRUE(shown(candy().dalgona_center));
    // Confetti at the candy.
    GameObject* confetti = engine.find_by_name("particleprefab");
    ASSERT_NE(confetti, nullptr);
    EXPECT_LT(distance(confetti->transform().position(), candy().transform().position()), 1e-4f);
    EXPECT_FALSE(countdown().active);
    EXPECT_FALSE(shown(timer_panel()));
    EXPECT_FALSE(shown(named("enemy")));
    simulate(2.9);
    EXPECT_FALSE(shown(ui().winpanel));
    simulate(0.15);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
    EXPECT_EQ(logged("timeout"), 0u);
}

// Each shape, carved in short strokes, is won well within the countdown.
class DalgonaEveryShape : public DalgonaCarving, public ::testing::WithParamInterface<const char*> {
  protected:
    // Replaces the drawn candy before the box is opened. It does not call the base SetUp, which
    // would open the box with whatever candy was drawn.
    void SetUp() override {
        Level_5_boxControl& b = box_control(1);
        for (const auto& c : b.list_control_dalgona) {
            if (c->name() == std::string("candy_") + GetParam()) {
                b.control_dalgona_chosen = c;
            }
        }
        // If no candy in the list had the wanted name, the drawn one would still be there and the
        // test would carry the wrong shape's name.
        ASSERT_EQ(b.get_active_dalgona()->name(), std::string("candy_") + GetParam());
        start_carving(1);
    }
};

TEST_P(DalgonaEveryShape, ShortStrokesCarveItWellBeforeTheCountdownEnds) {
    ASSERT_TRUE(carve_until([&] { return !candy().active; }, 45.0));
    EXPECT_EQ(logged("you won"), 1u);
    EXPECT_EQ(logged("timeout"), 0u);
    // Not just won in time: at least 10 s of the countdown must be left over.
    EXPECT_GE(countdown().total_time, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DalgonaEveryShape,
                         ::testing::Values("circle", "triangle", "star", "umbrella"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace pp

namespace pp {
namespace {

TEST_F(DalgonaCarving, TheNeedleScratchesOnlyWhileItRunsAndTheCandyCracksOnce) {
    // The audio history holds stops as well as starts, so the last entry for the clip tells
    // whether it is sounding now.
    auto scratching = [&] {
        bool on = false;
        for (const auto& r : audio().history()) {
            if (r.clip == "needle_scratch")
                on = r.started;
        }
        return on;
    };
    EXPECT_FALSE(scratching());
    hold();
    frames(2);
    EXPECT_TRUE(scratching());
    lift();
    frames(2);
    EXPECT_FALSE(scratching());
    EXPECT_TRUE(starts("candy_crack").empty());
    hold();
    ASSERT_TRUE(run_until([&] { return !candy().active; }, 5.0));
    frames(2);
    EXPECT_FALSE(scratching());
    // One more second gives a repeated crack time to show up in the history.
    simulate(1.0);
    EXPECT_EQ(starts("candy_crack").size(), 1u);
}

}  // namespace
}  // namespace pp

namespace pp {
namespace {

TEST_F(DalgonaCarving, ACandyThatBreaksIsNotAlsoWonInTheSameFrame) {
    candy().max_time = 0.5f;
    hold();
    // Held to the limit: the next frame breaks the candy, and finds the needle on the last check point.
    ASSERT_TRUE(run_until([&] { return candy().timer >= candy().max_time; }, 1.0));
    ASSERT_TRUE(candy().active);
    candy().actual_part = last();
    // Together with actual_part this makes the win due in the same frame as the break, and the
    // break has to take precedence.
    candy().list_dalgona_part_pos.back()->transform().set_position(tip());
    frames(2);
    ASSERT_FALSE(candy().active);
    EXPECT_EQ(logged("you lose"), 1u);
    EXPECT_EQ(logged("you won"), 0u);
    // Past the 3 s after which a panel appears, so a win panel wrongly queued beside the lose
    // panel would be visible by now.
    simulate(3.2);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
}

}  // namespace
}  // namespace pp
