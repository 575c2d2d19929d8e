/*
 * Feeds scripted events into the engine's input and checks what the game code can read from it.
 * Events are queued with push() and take effect in the next engine.frame(), so the tests push, run
 * a frame and then query. Presses and releases are visible for one frame while held state lasts,
 * and physics steps are tracked apart from frames because a frame may run no step or several. The
 * later tests cover the on-screen joystick, blocking and the loss of focus.
 */
#include <gtest/gtest.h>

#include <vector>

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
    // The totals keep growing over a test, so a later check includes the earlier presses.
    int fixed_presses = 0;
    int frame_presses = 0;
    int fixed_releases = 0;

  protected:
    void fixed_update() override {
        Input& in = game_object().engine().input();
        // The query gives true or false, which adds 1 or 0. A press shown to two steps would
        // therefore be counted twice, and one that falls between steps not at all.
        fixed_presses += in.mouse_button_down(0);
        fixed_releases += in.mouse_button_up(0);
    }
    void update() override { frame_presses += game_object().engine().input().mouse_button_down(0); }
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

}  // namespace
}  // namespace pp
