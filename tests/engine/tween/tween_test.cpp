/*
 * Drives tweens and sequences through a real engine, one fixed frame at a time, and checks where
 * the objects stand and which callbacks ran. Sixteen frames make one second at normal time scale,
 * so expected positions follow from the frame count. Positions on the way are compared with a
 * tolerance, while end positions are mostly compared exactly, because a finished tween must land
 * on its target and not near it. Callbacks count or record into locals of the test, and extra
 * frames after the end show that nothing fires twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace pp {
namespace {

// Frame times that are exact in binary, so progress checks can be tight.
constexpr double k_dt = 1.0 / 16.0;

class TweenTest : public ::testing::Test {
  protected:
    TweenTest() : engine(options()) {}
    // Static because it runs in the constructor's initialiser list, before the engine member
    // exists.
    static EngineOptions options() {
        EngineOptions o;
        o.seed = 3;
        return o;
    }
    GameObject& make(const Vec3& position = vec3::zero) {
        GameObject& g = engine.create_object("target");
        g.transform().set_position(position);
        return g;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(k_dt);
        }
    }
    static void expect_near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    Engine engine;
};

TEST_F(TweenTest, MoveFollowsItsEaseAndLandsExactlyOnce) {
    GameObject& g = make({0, 0, 0});
    int completions = 0;
    Tween t = tween_move(g, {8, 0, 0}, 1.0f).set_ease(Ease::InQuad).on_complete([&] { ++completions; });
    frames(8);  // 0.5 s
    // Half the time under InQuad is 0.5² = 0.25 of the way, so x is 2.
    expect_near(g.transform().position(), {8.0f * 0.25f, 0, 0});
    EXPECT_TRUE(t.is_playing());
    frames(8);
    EXPECT_EQ(g.transform().position(), Vec3(8, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.is_complete());
    // More than another full duration, to give a repeated completion the chance to show up.
    frames(20);
    EXPECT_EQ(completions, 1);
    // Killed after completion by default.
    EXPECT_FALSE(t.is_active());
    EXPECT_EQ(engine.system<TweenSystem>().active_count(), 0u);
}

TEST_F(TweenTest, AdvancesWithScaledTimeAndHonoursItsDelay) {
    GameObject& g = make();
    tween_move(g, {4, 0, 0}, 1.0f).set_ease(Ease::Linear).set_delay(0.5f);
    // Set after the tween was made and still obeyed. 32 frames at half speed are 1.0 scaled
    // second; less the 0.5 delay, that is half of the one-second move, so x is 2.
    engine.set_time_scale(0.5f);
    frames(16);  // 0.5 scaled seconds: the delay only
    EXPECT_EQ(g.transform().position(), Vec3(0, 0, 0));
    frames(16);  // 0.5 more: half the move
    expect_near(g.transform().position(), {2, 0, 0});
}

class MoverInUpdate : public Component {
  public:
    Tween tween;
    // Starts at a position the tween never passes through, so a late_update that did not run
    // cannot look like a pass.
    Vec3 seen_in_late_update{-1.0f};

  protected:
    void update() override {
        // A default-made handle is not valid, so the tween is created in the first update only.
        if (!tween.valid()) {
            tween = tween_move(game_object(), {16, 0, 0}, 1.0f).set_ease(Ease::Linear);
        }
    }
    void late_update() override { seen_in_late_update = transform().position(); }
};

TEST_F(TweenTest, ATweenMadeInUpdateMovesInThatSameFrameBeforeLateUpdate) {
    GameObject& g = make();
    auto& mover = g.add_component<MoverInUpdate>();
    frames(1);
    // One frame is 1/16 of the second and the move is 16 units long, so x is 1. A tween that
    // waited for the next frame would give 0.
    expect_near(mover.seen_in_late_update, {1, 0, 0});
}

TEST_F(TweenTest, RotateTakesTheShortestWay) {
    GameObject& g = make();
    g.transform().set_euler_angles({0, 350, 0});
    tween_rotate(g, {0, 10, 0}, 1.0f).set_ease(Ease::Linear);
    frames(8);
    const float yaw = g.transform().euler_angles().y;
    // Halfway through the 20-degree arc, not through 180.
    EXPECT_TRUE(yaw < 0.01f || yaw > 359.99f) << yaw;
    frames(8);
    EXPECT_NEAR(g.transform().euler_angles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, JumpHopsAboveTheStraightLineAndLands) {
    GameObject& g = make({0, 1, 0});
    // Two hops of height 2 share one second, so each takes half a second. After 4 frames the first
    // is at its peak: y is 1 + 2, while x and z have covered a quarter of the way.
    tween_jump(g, {4, 1, 8}, 2.0f, 2, 1.0f).set_ease(Ease::Linear);
    frames(4);  // a quarter: top of the first hop
    expect_near(g.transform().position(), {1, 3, 2});
    frames(4);  // half: between the hops, on the line
    expect_near(g.transform().position(), {2, 1, 4});
    frames(8);
    EXPECT_EQ(g.transform().position(), Vec3(4, 1, 8));
}

TEST_F(TweenTest, JumpWithSnappingRoundsEveryAxis) {
    GameObject& g = make({0, 0, 0});
    // The last argument turns snapping on. Without it x would be 3 * 5/16 = 0.9375 after five
    // frames, so the rounding is visible at this moment.
    tween_jump(g, {3, 0, 0}, 1.3f, 1, 1.0f, true).set_ease(Ease::Linear);
    frames(5);
    const Vec3 p = g.transform().position();
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
    EXPECT_EQ(p.z, 0.0f);
}

TEST_F(TweenTest, SequenceAppendsAfterJoinsAlongsideAndCompletesOnce) {
    GameObject& a = make({0, 0, 0});
    GameObject& b = make({0, 0, 0});
    std::vector<std::string> order;
    Sequence s = Sequence::create();
    // On the timeline the move of a runs from 0 to 1.0 s, the joined rotation starts with it and
    // ends at 0.5 s, and the move of b runs from 1.0 to 1.5 s. An append waits for the longest of
    // the group before it, not for the tween joined last.
    s.append(
         tween_move(a, {4, 0, 0}, 1.0f).set_ease(Ease::Linear).on_complete([&] { order.push_back("move"); }))
        .join(tween_rotate(a, {0, 90, 0}, 0.5f).set_ease(Ease::Linear))
        .append(
            tween_move(b, {0, 0, 2}, 0.5f).set_ease(Ease::Linear).on_complete([&] { order.push_back("b"); }))
        .on_complete([&] { order.push_back("sequence"); });
    frames(4);  // 0.25 s: the joined rotation runs alongside the first move
    expect_near(a.transform().position(), {1, 0, 0});
    // 0.25 s is half of the rotation's own 0.5 s, hence half of 90 degrees.
    EXPECT_NEAR(a.transform().euler_angles().y, 45.0f, 1e-3f);
    EXPECT_EQ(b.transform().position(), Vec3(0, 0, 0));
    frames(4);  // 0.5 s
    EXPECT_NEAR(a.transform().euler_angles().y, 90.0f, 1e-3f);
    EXPECT_EQ(b.transform().position(), Vec3(0, 0, 0)) << "the appended tween waits for the first move";
    frames(8);  // 1.0 s
    EXPECT_EQ(a.transform().position(), Vec3(4, 0, 0));
    frames(4);  // 1.25 s
    expect_near(b.transform().position(), {0, 0, 1});
    frames(4);
    EXPECT_EQ(b.transform().position(), Vec3(0, 0, 2));
    frames(10);
    // Ten frames past the end the list still holds each name once, and the sequence reports after
    // its last child.
    EXPECT_EQ(order, (std::vector<std::string>{"move", "b", "sequence"}));
    EXPECT_NEAR(s.duration(), 1.5f, 1e-6f);
}

TEST_F(TweenTest, SequenceIntervalsAndCallbacksKeepTheirPlace) {
    GameObject& a = make();
    std::vector<double> fired;
    Sequence s = Sequence::create();
    s.append_interval(0.5f)
        .append_callback([&] { fired.push_back(engine.time()); })
        .append(tween_move(a, {1, 0, 0}, 0.25f).set_ease(Ease::Linear));
    // Seven frames are 0.4375 s, just short of the interval.
    frames(7);
    EXPECT_TRUE(fired.empty());
    frames(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.5, 1e-9);
    // The callback and the start of the move fall on the same instant, so the move has had no time
    // yet.
    EXPECT_EQ(a.transform().position(), Vec3(0, 0, 0));
    frames(4);
    EXPECT_EQ(a.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TweenTest, KeptMoveTakesANewEndFromWhereItStandsAndRestarts) {
    GameObject& cam = make({0, 0, 0});
    int completions = 0;
    // Without automatic killing the finished tween stays usable, which the later change of end and
    // restart depend on.
    Tween t = tween_move(cam, {4, 0, 0}, 1.0f).set_ease(Ease::Linear).set_auto_kill(false).on_complete([&] {
        ++completions;
    });
    frames(16);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.is_active()) << "kept after completion";
    EXPECT_FALSE(t.is_playing());

    // The true takes the current position as the new start, so halfway is (4, 0, 4). With the old
    // start at the origin it would be (2, 0, 4).
    t.change_end_value({4, 0, 8}, 1.0f, true).restart();
    frames(8);
    expect_near(cam.transform().position(), {4, 0, 4});
    frames(8);
    EXPECT_EQ(cam.transform().position(), Vec3(4, 0, 8));
    EXPECT_EQ(completions, 2);

    // Without the snap the old start stays: a rewind jumps back there.
    t.change_end_value({0, 0, 0}, false).restart();
    frames(8);
    expect_near(cam.transform().position(), {2, 0, 0});
}

// The bridge camera's pattern: every frame a new end from the current position and a restart.
class Follower : public Component {
  public:
    Ref<GameObject> goal;
    Tween tween;

  protected:
    void update() override {
        if (!tween.valid()) {
            tween = tween_move(game_object(), goal->transform().position(), 0.5f)
                        .set_ease(Ease::Linear)
                        .set_auto_kill(false);
            return;
        }
        // Each restart plays a single frame of a 0.5 s move, so each frame covers (1/16) / 0.5 =
        // 1/8 of the gap that is left. The object closes in on the goal without the tween ever
        // finishing.
        tween.change_end_value(goal->transform().position(), 0.5f, true).restart();
    }
};

TEST_F(TweenTest, RestartingEveryFrameStillEasesTowardAMovingGoal) {
    GameObject& cam = make({0, 0, 0});
    GameObject& goal = make({0, 0, 10});
    auto& f = cam.add_component<Follower>();
    f.goal = goal;
    frames(1);
    const float first = cam.transform().position().z;
    EXPECT_NEAR(first, 10.0f * 0.125f, 1e-4f);
    frames(60);
    // After 61 frames the gap is 10 * 0.875^61, about 0.003.
    EXPECT_GT(cam.transform().position().z, 9.9f);
    goal.transform().set_position({0, 0, 20});
    frames(1);
    // The tolerance is wider here because the object had not quite reached 10 when the goal moved.
    EXPECT_NEAR(cam.transform().position().z, 10.0f + (20.0f - 10.0f) * 0.125f, 0.05f);
}

TEST_F(TweenTest, PathPausesAndResumesAtAnEvenSpeed) {
    GameObject& needle = make({0, 0, 0});
    // Two legs of 1 and 3 units: an even speed spends a quarter of the time on the first.
    Tween path = tween_path(needle, {{1, 0, 0}, {1, 0, 3}}, 2.0f).set_ease(Ease::Linear).pause();
    frames(8);
    EXPECT_EQ(needle.transform().position(), Vec3(0, 0, 0)) << "paused from the start";
    path.play();
    frames(8);  // 0.5 s of 2: a quarter of the length
    expect_near(needle.transform().position(), {1, 0, 0});
    path.pause();
    frames(16);
    // The second spent paused does not count: after play the path goes on from 0.5 s.
    expect_near(needle.transform().position(), {1, 0, 0});
    EXPECT_FALSE(path.is_playing());
    path.play();
    frames(8);  // 1.0 s: half the length, 1 unit into the second leg
    expect_near(needle.transform().position(), {1, 0, 1});
    frames(16);
    EXPECT_EQ(needle.transform().position(), Vec3(1, 0, 3));
    EXPECT_TRUE(path.is_complete());
}

TEST_F(TweenTest, CatmullRomPathPassesThroughItsWaypoints) {
    GameObject& g = make({0, 0, 0});
    tween_path(g, {{1, 0, 1}, {2, 0, 0}, {3, 0, 1}}, 1.0f, PathType::CatmullRom).set_ease(Ease::Linear);
    float max_z = 0.0f;
    for (int i = 0; i < 16; ++i) {
        frames(1);
        max_z = std::max(max_z, g.transform().position().z);
    }
    // The move ends on its last waypoint exactly, even though the curve between the points is
    // interpolated.
    EXPECT_EQ(g.transform().position(), Vec3(3, 0, 1));
    EXPECT_GT(max_z, 0.9f);
}

TEST_F(TweenTest, TweensStopSilentlyWithTheirObject) {
    GameObject& g = make();
    GameObject& other = make();
    int completions = 0;
    Tween t = tween_move(g, {1, 0, 0}, 1.0f).on_complete([&] { ++completions; });
    Sequence s = Sequence::create();
    // After two frames, 0.125 s, the sequence is still on the tween of other, and the one for g
    // starts only at 0.25 s. Destroying g must end the sequence all the same.
    s.append(tween_move(other, {1, 0, 0}, 0.25f)).append(tween_move(g, {2, 0, 0}, 0.25f)).on_complete([&] {
        ++completions;
    });
    frames(2);
    engine.destroy(g);
    frames(30);
    EXPECT_FALSE(t.is_active());
    EXPECT_FALSE(s.is_active()) << "a sequence ends when any of its targets is gone";
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletes) {
    GameObject& g = make();
    int completions = 0;
    Tween t = tween_move(g, {5, 0, 0}, 1.0f).on_complete([&] { ++completions; });
    frames(2);
    // The true asks for completion first, so the object jumps to its end and the callback runs
    // inside this call. The result is the number of tweens killed.
    EXPECT_EQ(kill_tweens_of(g, true), 1);
    EXPECT_EQ(g.transform().position(), Vec3(5, 0, 0));
    EXPECT_EQ(completions, 1);
    frames(20);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.is_active());
    // Calls on a killed or empty handle do nothing.
    t.restart();
    Tween().restart().play();
    frames(4);
    EXPECT_EQ(g.transform().position(), Vec3(5, 0, 0));
}

TEST_F(TweenTest, YoyoLoopsComeBack) {
    GameObject& g = make();
    int completions = 0;
    // Each loop takes 0.5 s and the second runs backwards, so frame 12 is halfway back at x = 1.
    // The completion belongs to the whole run, not to each loop.
    tween_move(g, {2, 0, 0}, 0.5f).set_ease(Ease::Linear).set_loops(2, LoopType::Yoyo).on_complete([&] {
        ++completions;
    });
    frames(8);
    expect_near(g.transform().position(), {2, 0, 0});
    frames(4);
    expect_near(g.transform().position(), {1, 0, 0});
    frames(4);
    EXPECT_EQ(g.transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, FloatTweenFeedsItsSetterAndEndsWithItsOwner) {
    GameObject& owner = make();
    // Outside the tweened range of 10 to 20, so a setter that was never called would be noticed.
    float value = -1.0f;
    tween_float(owner, 10.0f, 20.0f, 1.0f, [&](float v) { value = v; }).set_ease(Ease::Linear);
    frames(8);
    EXPECT_NEAR(value, 15.0f, 1e-4f);
    engine.destroy(owner);
    // Lets the destruction take effect before the value is recorded, so the check does not depend
    // on whether this frame still calls the setter.
    frames(1);
    const float frozen = value;
    frames(8);
    EXPECT_EQ(value, frozen);
}

TEST_F(TweenTest, ChangeEndValueOnANonVectorTweenWarnsAndChangesNothing) {
    GameObject& owner = make();
    float value = 0.0f;
    Tween t = tween_float(owner, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).set_ease(Ease::Linear);
    frames(8);
    // This tween drives a float and has no vector end to replace. The call logs one warning, and
    // the tween goes on to its old end of 1.
    t.change_end_value({5, 5, 5});
    EXPECT_EQ(engine.log().texts(LogLevel::Warning).size(), 1u);
    frames(8);
    EXPECT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace pp
