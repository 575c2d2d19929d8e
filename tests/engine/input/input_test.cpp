#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/input/joystick.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// The tests pass -1 where they look only at the mouse queries, and 0 or 1 where they follow
// fingers as touches.
InputEvent pointer(InputEvent::Kind kind, int id, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.pointer = id;
    e.position = Vec2{x, y};
    return e;
}

InputEvent key(const char* name, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = name;
    e.down = down;
    return e;
}

// Counts the presses that physics steps and frames see.
class PressCounter : public Component {
  public:
    int fixed_presses = 0;
    int frame_presses = 0;
    int fixed_releases = 0;
    // Every press inside the frame or step, as a tap-for-tap game reads them.
    int fixed_taps = 0;
    int frame_taps = 0;
    int key_taps = 0;

  protected:
    void fixed_update() override {
        Input& in = game_object().engine().input();
        fixed_presses += in.mouse_button_down(0);
        fixed_releases += in.mouse_button_up(0);
        fixed_taps += in.mouse_button_presses(0);
    }
    void update() override {
        Input& in = game_object().engine().input();
        frame_presses += in.mouse_button_down(0);
        frame_taps += in.mouse_button_presses(0);
        key_taps += in.key_presses("space");
    }
};

class InputTest : public EngineTest {
  protected:
    Input& input() { return engine.input(); }
};

TEST_F(InputTest, PressedHeldAndReleasedLastOneFrameEach) {
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 10, 20));
    engine.frame(0.01);
    EXPECT_TRUE(input().mouse_button_down(0));
    EXPECT_TRUE(input().mouse_button(0));
    EXPECT_EQ(input().mouse_position(), (Vec2{10, 20}));
    engine.frame(0.01);
    // No event came in for this frame, so the press is over while the button still counts as held.
    EXPECT_FALSE(input().mouse_button_down(0));
    EXPECT_TRUE(input().mouse_button(0));
    input().push(pointer(InputEvent::Kind::PointerUp, -1, 12, 20));
    engine.frame(0.01);
    EXPECT_TRUE(input().mouse_button_up(0));
    EXPECT_FALSE(input().mouse_button(0));
    engine.frame(0.01);
    EXPECT_FALSE(input().mouse_button_up(0));
}

TEST_F(InputTest, AFrameWithoutAPhysicsStepDoesNotLoseATapAndTwoStepsDoNotDoubleIt) {
    PressCounter* counter = nullptr;
    build([&] { counter = &engine.create_object("c").add_component<PressCounter>(); });
    // The press arrives in a frame too short for a step: the next frame's step still sees it.
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 1, 1));
    engine.frame(0.005);
    // The release comes a frame after the press and before the long frame, so a tap that is
    // already over must still reach physics as one press and one release.
    input().push(pointer(InputEvent::Kind::PointerUp, -1, 1, 1));
    engine.frame(0.005);
    engine.frame(0.015);
    EXPECT_EQ(counter->frame_presses, 1);
    EXPECT_EQ(counter->fixed_presses, 1);
    EXPECT_EQ(counter->fixed_releases, 1);
    // A long frame with two steps sees the press in the first only.
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 1, 1));
    engine.frame(0.04);
    // One press from the tap plus one from this frame makes 2; a press repeated in the second step
    // would make it 3.
    EXPECT_EQ(counter->fixed_presses, 2);
    EXPECT_EQ(counter->frame_presses, 2);
}

TEST_F(InputTest, EveryPressInsideOneLongFrameCountsOnceForTheFrameAndOnceForTheSteps) {
    PressCounter* tally = nullptr;
    build([&] { tally = &engine.create_object("t").add_component<PressCounter>(); });
    // Three mouse taps, two finger taps and two key presses, all in one frame of a fifth of a
    // second (ten physics steps).
    for (int n = 0; n < 3; ++n) {
        input().push(pointer(InputEvent::Kind::PointerDown, -1, 1, 1));
        input().push(pointer(InputEvent::Kind::PointerUp, -1, 1, 1));
    }
    for (int n = 0; n < 2; ++n) {
        input().push(pointer(InputEvent::Kind::PointerDown, 4, 1, 1));
        input().push(pointer(InputEvent::Kind::PointerUp, 4, 1, 1));
        input().push(key("space", true));
        input().push(key("space", false));
    }
    engine.frame(0.2);
    EXPECT_EQ(tally->frame_taps, 5);
    EXPECT_EQ(tally->fixed_taps, 5) << "the first step sees them all, the later ones none";
    EXPECT_EQ(tally->key_taps, 2);
    engine.frame(0.2);
    EXPECT_EQ(tally->frame_taps, 5);
    EXPECT_EQ(tally->fixed_taps, 5);
    // A press in a frame with no step is still owed to the next step, once.
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 1, 1));
    engine.frame(0.005);
    engine.frame(0.02);
    EXPECT_EQ(tally->frame_taps, 6);
    EXPECT_EQ(tally->fixed_taps, 6);
}

TEST_F(InputTest, TouchesCarryPositionsAndTheFirstFingerDrivesThePrimaryPointer) {
    input().push(pointer(InputEvent::Kind::PointerDown, 0, 100, 200));
    input().push(pointer(InputEvent::Kind::PointerDown, 1, 300, 400));
    engine.frame(0.01);
    ASSERT_EQ(input().touch_count(), 2);
    EXPECT_EQ(input().touch(1).position, (Vec2{300, 400}));
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input().mouse_button_down(0));
    EXPECT_EQ(input().mouse_position(), (Vec2{100, 200}));
    input().push(pointer(InputEvent::Kind::PointerMove, 0, 110, 205));
    // The second finger lifts in the same frame in which the first one moves, which checks that
    // the two are tracked apart.
    input().push(pointer(InputEvent::Kind::PointerUp, 1, 300, 400));
    engine.frame(0.01);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Moved);
    // From (100, 200) to (110, 205) is (10, 5).
    EXPECT_EQ(input().touch(0).delta, (Vec2{10, 5}));
    // A lifted finger stays in the list for the frame of its release, so that the game can see it
    // end; the count drops to 1 a frame later.
    EXPECT_EQ(input().touch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(input().mouse_button(0));  // the second finger's release is not the primary's
    // The axis is scaled and not in raw pixels: the move of 10 reads as 1.0. It falls back to 0 in
    // the next frame, which has no movement.
    EXPECT_FLOAT_EQ(input().axis("Mouse X"), 1.0f);
    engine.frame(0.01);
    EXPECT_EQ(input().touch_count(), 1);
    EXPECT_FLOAT_EQ(input().axis("Mouse X"), 0.0f);
}

TEST_F(InputTest, SecondaryButtonKeysAndAxes) {
    InputEvent right;
    right.kind = InputEvent::Kind::MouseButton;
    right.button = 1;
    right.down = true;
    input().push(right);
    input().push(key("d", true));
    input().push(key("up", true));
    engine.frame(0.01);
    EXPECT_TRUE(input().mouse_button_down(1));
    // A button event acts on its own button number and leaves the primary button alone.
    EXPECT_FALSE(input().mouse_button(0));
    EXPECT_TRUE(input().key_down("d"));
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1.0f);
    input().push(key("a", true));
    engine.frame(0.01);
    // "d" is still held, so the opposite keys cancel: 1 - 1 = 0.
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
    // The press of "d" belonged to the frame before, while key() keeps reporting it as held.
    EXPECT_FALSE(input().key_down("d"));
    EXPECT_TRUE(input().key("d"));
}

TEST_F(InputTest, TheJoystickFollowsTheScriptedStickAndADragOverridesIt) {
    Joystick* stick = nullptr;
    build([&] { stick = &engine.create_object("joystick").add_component<Joystick>(); });
    InputEvent s;
    s.kind = InputEvent::Kind::Stick;
    s.stick = Vec2{0.25f, -3.0f};
    input().push(s);
    engine.frame(0.01);
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.25f);
    EXPECT_FLOAT_EQ(stick->vertical(), -1.0f);  // held in [-1, 1]
    stick->set_drag_value(Vec2{0.5f, 0.5f});
    // The drag value wins although the scripted stick still stands at 0.25.
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.5f);
    stick->release();
    s.stick = Vec2{0.0f};
    // The scripted value is set to zero as well, so that neither source has anything left to
    // report once the drag is released.
    input().push(s);
    engine.frame(0.01);
    EXPECT_EQ(stick->value(), (Vec2{0.0f, 0.0f}));
}

TEST_F(InputTest, ABlockedInputHidesEverythingFromTheGameButKeepsTheUiEvents) {
    input().set_blocked(true);
    input().push(pointer(InputEvent::Kind::PointerDown, 0, 5, 5));
    input().push(key("a", true));
    engine.frame(0.01);
    EXPECT_FALSE(input().mouse_button_down(0));
    EXPECT_FALSE(input().mouse_button(0));
    EXPECT_FALSE(input().key("a"));
    EXPECT_EQ(input().touch_count(), 0);
    // The key press is not in this list, as it holds pointer events alone. Blocking affects what
    // the game queries return and not what is recorded here.
    EXPECT_EQ(input().frame_pointer_events().size(), 1u);
    input().set_blocked(false);
    // No frame runs between unblocking and this check, so the held state must have been tracked
    // while the input was blocked.
    EXPECT_TRUE(input().mouse_button(0));  // still held once the overlay goes
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    input().push(pointer(InputEvent::Kind::PointerDown, 0, 5, 5));
    input().push(key("w", true));
    engine.frame(0.01);
    // This works at once, without a frame. Held buttons and keys are cleared, and the pointer
    // still reports a release, so code waiting for the button to go up is not left hanging.
    input().release_all();
    EXPECT_FALSE(input().mouse_button(0));
    EXPECT_FALSE(input().key("w"));
    EXPECT_TRUE(input().mouse_button_up(0));
}

// What the game sees across a hold (a pause, an ad): a press or a release made meanwhile reaches
// it as one edge in the first frame it reads again, in that frame and in its physics steps alike.
struct HoldCase {
    const char* name;
    bool down_before;             // held when the hold began
    std::vector<bool> meanwhile;  // presses (true) and releases (false) made during the hold
    bool pressed;
    bool released;
};

class InputHold : public InputTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(InputHold, TheFirstFrameAfterAHoldTellsWhatChanged) {
    const HoldCase& c = GetParam();
    PressCounter& counter = engine.create_object("counter").add_component<PressCounter>();
    if (c.down_before) {
        input().push(pointer(InputEvent::Kind::PointerDown, -1, 10, 10));
    }
    engine.frame(0.02);
    const int presses = counter.fixed_presses;
    const int releases = counter.fixed_releases;
    engine.set_frozen(true);
    for (const bool down : c.meanwhile) {
        input().push(pointer(down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp, -1, 10, 10));
        engine.frame(0.02);
    }
    engine.frame(0.02);
    engine.set_frozen(false);
    engine.frame(0.02);
    EXPECT_EQ(input().mouse_button_down(0), c.pressed);
    EXPECT_EQ(input().mouse_button_up(0), c.released);
    EXPECT_EQ(counter.fixed_presses - presses, c.pressed ? 1 : 0);
    EXPECT_EQ(counter.fixed_releases - releases, c.released ? 1 : 0);
    engine.frame(0.02);
    EXPECT_FALSE(input().mouse_button_down(0));
    EXPECT_FALSE(input().mouse_button_up(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputHold,
    ::testing::Values(HoldCase{"LiftedMeanwhile", true, {false}, false, true},
                      HoldCase{"PutDownAndStillDown", false, {true}, true, false},
                      HoldCase{"PutDownAndLiftedAgain", false, {true, false}, false, false},
                      HoldCase{"HeldThroughout", true, {}, false, false},
                      HoldCase{"LiftedAndPutDownAgain", true, {false, true}, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InputTest, AKeyLiftedDuringAHoldIsReleasedAfterItAndOnePressedDuringItIsNoPress) {
    input().push(key("w", true));
    engine.frame(0.02);
    engine.set_frozen(true);
    input().push(key("w", false));
    input().push(key("escape", true));  // what resumes the game
    engine.frame(0.02);
    engine.set_frozen(false);
    engine.frame(0.02);
    EXPECT_TRUE(input().key_up("w"));
    EXPECT_FALSE(input().key("w"));
    EXPECT_FALSE(input().key_down("escape"));
    EXPECT_TRUE(input().key("escape"));
}

TEST_F(InputTest, ATouchLiftedDuringAHoldEndsAfterItAndOnePutDownBeginsThen) {
    input().push(pointer(InputEvent::Kind::PointerDown, 0, 5, 5));
    engine.frame(0.02);
    engine.set_frozen(true);
    input().push(pointer(InputEvent::Kind::PointerUp, 0, 5, 5));
    input().push(pointer(InputEvent::Kind::PointerDown, 1, 50, 50));
    engine.frame(0.02);
    engine.frame(0.02);
    engine.set_frozen(false);
    engine.frame(0.02);
    ASSERT_EQ(input().touch_count(), 2);
    EXPECT_EQ(input().touch(0).finger_id, 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input().touch(1).finger_id, 0);
    EXPECT_EQ(input().touch(1).phase, TouchPhase::Ended);
    engine.frame(0.02);
    ASSERT_EQ(input().touch_count(), 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Stationary);
}

// Two holds at once: the menu closing under an ad leaves the world held until the ad goes too.
TEST_F(InputTest, EachHoldHoldsTheWorldOnItsOwn) {
    engine.set_frozen(Engine::Hold::Overlay, true);
    engine.set_frozen(true);
    engine.set_frozen(false);
    EXPECT_TRUE(engine.frozen());
    EXPECT_TRUE(engine.audio().frozen());
    const double time = engine.time();
    engine.frame(0.5);
    EXPECT_EQ(engine.time(), time);
    engine.set_frozen(Engine::Hold::Overlay, false);
    EXPECT_FALSE(engine.frozen());
    engine.frame(0.5);
    EXPECT_NEAR(engine.time(), time + 0.5, 1e-6);
}

// A pointer that goes down where the interface says it has a button belongs to the interface:
// the game sees neither its press, its hold, its moves nor its release; the interface gets them.
TEST_F(InputTest, APointerOnTheInterfaceIsNotTheGames) {
    input().set_interface_filter([](const Vec2& p) { return p.x > 500.0f; });
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 510, 900));
    engine.frame(0.02);
    EXPECT_FALSE(input().mouse_button_down(0));
    EXPECT_FALSE(input().mouse_button(0));
    EXPECT_EQ(input().frame_pointer_events().size(), 1u);
    input().push(pointer(InputEvent::Kind::PointerMove, -1, 100, 100));
    input().push(pointer(InputEvent::Kind::PointerUp, -1, 100, 100));
    engine.frame(0.02);
    EXPECT_FALSE(input().mouse_button_up(0));
    EXPECT_EQ(input().frame_pointer_events().size(), 2u);
    // The next press elsewhere is the game's again, and a finger on a button is no touch of it.
    input().push(pointer(InputEvent::Kind::PointerDown, -1, 100, 100));
    input().push(pointer(InputEvent::Kind::PointerDown, 3, 520, 100));
    engine.frame(0.02);
    EXPECT_TRUE(input().mouse_button_down(0));
    EXPECT_EQ(input().touch_count(), 0);
    input().set_interface_filter(nullptr);
}

}  // namespace
}  // namespace pp
