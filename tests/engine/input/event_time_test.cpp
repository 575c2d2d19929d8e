#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

InputEvent timed(InputEvent::Kind kind, double time, float x = 1.0f) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = Vec2{x, 1.0f};
    e.time = time;
    return e;
}

InputEvent timed_key(bool down, double time) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = "space";
    e.down = down;
    e.time = time;
    return e;
}

// What each physics step saw: its number when a press, a release or a pointer position reached
// it, and the frame's own view of the same press.
class StepWitness : public Component {
  public:
    std::vector<std::uint64_t> press_steps;
    std::vector<std::uint64_t> release_steps;
    std::vector<std::uint64_t> key_steps;
    std::vector<float> x_by_step;
    std::vector<float> frame_ages;

  protected:
    void fixed_update() override {
        Engine& e = game_object().engine();
        const Input& in = e.input();
        if (in.mouse_button_down(0)) {
            press_steps.push_back(e.fixed_step_count());
        }
        if (in.mouse_button_up(0)) {
            release_steps.push_back(e.fixed_step_count());
        }
        if (in.key_down("space")) {
            key_steps.push_back(e.fixed_step_count());
        }
        x_by_step.push_back(in.mouse_position().x);
    }
    void update() override {
        for (const float age : game_object().engine().input().mouse_button_press_ages(0)) {
            frame_ages.push_back(static_cast<float>(game_object().engine().unscaled_time()) - age);
        }
    }
};

using EventTime = EngineTest;

class EventTimes : public EngineTest, public ::testing::WithParamInterface<int> {};

// Events pushed ahead of the frames that hold them, each stamped with its time, reach the
// physics step whose span holds that time, at any frame rate: a press at 0.05 s is seen by the
// step from 0.04 to 0.06, a move at 0.09 s first by the step from 0.08, a release at 0.13 s by
// the step from 0.12 and a key at 0.171 s by the step from 0.16. The frame sees each press when
// it happened.
TEST_P(EventTimes, EachEventReachesThePhysicsStepWhoseSpanHoldsItsTime) {
    StepWitness* w = nullptr;
    build([&] { w = &engine.create_object("w").add_component<StepWitness>(); });
    const std::vector<InputEvent> script = {
        timed(InputEvent::Kind::PointerDown, 0.05, 1.0f), timed(InputEvent::Kind::PointerMove, 0.09, 7.0f),
        timed(InputEvent::Kind::PointerUp, 0.13, 7.0f), timed_key(true, 0.171), timed_key(false, 0.175)};
    const double dt = 1.0 / GetParam();
    std::size_t next = 0;
    while (engine.unscaled_time() < 0.3) {
        // As the runner feeds a script: the events of the coming frame go in before it.
        const double end = engine.unscaled_time() + dt;
        while (next < script.size() && *script[next].time <= end + 1e-9) {
            engine.input().push(script[next++]);
        }
        engine.frame(dt);
    }
    // Steps are counted from 0, the one ending at 0.02 s first.
    EXPECT_EQ(w->press_steps, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(w->release_steps, (std::vector<std::uint64_t>{6}));
    EXPECT_EQ(w->key_steps, (std::vector<std::uint64_t>{8}));
    ASSERT_GE(w->x_by_step.size(), 6u);
    EXPECT_EQ(w->x_by_step[3], 1.0f) << "the step from 0.06 to 0.08 is before the move";
    EXPECT_EQ(w->x_by_step[4], 7.0f);
    ASSERT_EQ(w->frame_ages.size(), 1u);
    EXPECT_NEAR(w->frame_ages[0], 0.05f, 1e-5f) << "the frame dates the press to when it was made";
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, EventTimes, ::testing::Values(5, 30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

TEST_F(EventTime, AnEventWithoutATimeHappensAtTheStartOfItsFrameAndATimedOneWhenItHappened) {
    StepWitness* w = nullptr;
    build([&] { w = &engine.create_object("w").add_component<StepWitness>(); });
    engine.frame(0.1);  // five steps, then the frames below start at 0.1 s
    InputEvent untimed;
    untimed.kind = InputEvent::Kind::PointerDown;
    untimed.pointer = -1;
    engine.input().push(untimed);
    engine.input().push(timed(InputEvent::Kind::PointerUp, 0.155));
    engine.input().push(timed(InputEvent::Kind::PointerDown, 0.25));
    engine.input().push(timed_key(true, 0.21));
    engine.frame(0.2);
    EXPECT_EQ(w->press_steps, (std::vector<std::uint64_t>{5, 12}));
    EXPECT_EQ(w->release_steps, (std::vector<std::uint64_t>{7}));
    const Input& in = engine.input();
    const std::vector<float> ages = in.mouse_button_press_ages(0);
    ASSERT_EQ(ages.size(), 2u);
    EXPECT_FLOAT_EQ(ages[0], 0.2f) << "no time: the whole frame ago";
    EXPECT_NEAR(ages[1], 0.05f, 1e-6f);
    const std::vector<float> keys = in.key_press_ages("space");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NEAR(keys[0], 0.09f, 1e-6f);
    EXPECT_TRUE(in.mouse_button_down(0)) << "the frame still sees its presses as before";
    EXPECT_EQ(in.mouse_button_presses(0), 2);
    // A time past the frame's end is its end, one before its start its start.
    engine.input().push(timed(InputEvent::Kind::PointerUp, 0.0));
    engine.input().push(timed(InputEvent::Kind::PointerDown, 9.0));
    engine.frame(0.1);
    const std::vector<float> clamped = in.mouse_button_press_ages(0);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_FLOAT_EQ(clamped[0], 0.0f);
    EXPECT_EQ(w->release_steps, (std::vector<std::uint64_t>{7, 15}));
}

TEST_F(EventTime, AScaledFrameDatesItsEventsInScaledTime) {
    engine.set_time_scale(0.5f);
    engine.frame(0.1);
    engine.input().push(timed(InputEvent::Kind::PointerDown, 0.14));
    engine.frame(0.1);
    const std::vector<float> ages = engine.input().mouse_button_press_ages(0);
    ASSERT_EQ(ages.size(), 1u);
    EXPECT_NEAR(ages[0], 0.03f, 1e-6f) << "0.06 s of the clock before the end, at half speed";
    EXPECT_NEAR(engine.input().frame_length(), 0.05f, 1e-6f);
}

}  // namespace
}  // namespace pp
