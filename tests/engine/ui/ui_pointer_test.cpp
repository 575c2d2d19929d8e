/*
 * Drives the UI's pointer handling by pushing input events at window pixels, running frames and
 * checking which buttons, pointer areas and sticks reacted. Each test builds its canvas tree with
 * the fixture's helpers inside build(), queues downs, moves and ups, then calls frame() so the UI
 * handles them. Button handlers append their name to the shared `clicks` list, so both the number
 * and the order of clicks can be checked. Sizes and positions of elements are in reference units
 * while events are in pixels, so element offsets are halved when a test aims at them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// A 540 × 960 window is half the 1080 × 1920 reference: one reference unit is half a pixel.
class UiPointerTest : public EngineTest {
  protected:
    GameObject& canvas(const char* name = "canvas", int sort = 0) {
        GameObject& g = engine.create_object(name);
        g.add_component<Canvas>().sort_order = sort;
        return g;
    }
    // A centred element `size` reference units wide at `pos` from the centre.
    static GameObject& element(GameObject& parent, const std::string& name, Vec2 size,
                               Vec2 pos = Vec2{0.0f}) {
        GameObject& g = parent.engine().create_object(name, &parent);
        auto& rt = g.add_component<RectTransform>();
        rt.size_delta = size;
        rt.set_anchored_position(pos);
        return g;
    }
    Button& button(GameObject& parent, const std::string& name, Vec2 size, Vec2 pos = Vec2{0.0f}) {
        GameObject& g = element(parent, name, size, pos);
        g.add_component<Image>();
        Button& b = g.add_component<Button>();
        // The handler copies `name`, because callers pass string literals and the temporary string
        // behind the reference is gone by the time a click arrives.
        b.on_click = [this, name] { clicks.push_back(name); };
        return b;
    }
    // Only queues the event; a test must run frame() before it checks clicks. Several events may
    // be queued before one frame, and `id` tells the fingers apart.
    void pointer(InputEvent::Kind kind, Vec2 at, int id = -1) {
        InputEvent e;
        e.kind = kind;
        e.pointer = id;
        e.position = at;
        engine.input().push(e);
    }
    void down(Vec2 at, int id = -1) { pointer(InputEvent::Kind::PointerDown, at, id); }
    void up(Vec2 at, int id = -1) { pointer(InputEvent::Kind::PointerUp, at, id); }
    void move(Vec2 at, int id = -1) { pointer(InputEvent::Kind::PointerMove, at, id); }
    void frame() { engine.frame(1.0 / 60.0); }
    // Spreads the tap over two frames, so the pressed state exists for one frame before the
    // release. Tests that need a whole tap inside one frame queue down() and up() themselves or
    // use press().
    void tap(Vec2 at) {
        down(at);
        frame();
        up(at);
        frame();
    }
    UiSystem& ui() { return engine.system<UiSystem>(); }

    static constexpr Vec2 centre{270.0f, 480.0f};
    std::vector<std::string> clicks;
};

TEST_F(UiPointerTest, ATapOverAButtonClicksItOnceThroughItsLabel) {
    build([&] {
        Button& b = button(canvas(), "btn_retry", Vec2{400, 200});
        // The label has the same size as the button and lies on top of it, so the tap meets the
        // label first and has to travel up to the parent to count as a click.
        GameObject& label = element(b.game_object(), "label", Vec2{400, 200});
        label.add_component<Text>().raycast_target = true;  // even a label that takes pointers passes them up
    });
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"btn_retry"}));
    tap(centre + Vec2{101, 0});  // 400 units are 200 pixels: 101 pixels off centre is outside
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiPointerTest, AClickNeedsTheDownAndTheUpOverTheSameButton) {
    Button* b = nullptr;
    build([&] {
        GameObject& c = canvas();
        // In pixels, "a" is 100 wide and centred 150 left of the middle, so it spans x from 70 to
        // 170; "b" spans 370 to 470. The points below are the two centres, (120, 480) and (420,
        // 480).
        b = &button(c, "a", Vec2{200, 200}, Vec2{-300, 0});
        button(c, "b", Vec2{200, 200}, Vec2{300, 0});
    });
    const Vec2 a_at = centre + Vec2{-150, 0};
    const Vec2 b_at = centre + Vec2{150, 0};
    down(a_at);
    frame();
    EXPECT_TRUE(b->pressed_look());
    move(b_at);
    frame();
    EXPECT_FALSE(b->pressed_look()) << "the pressed look follows the pointer off the button";
    up(b_at);
    frame();
    EXPECT_TRUE(clicks.empty());
    // The corner lies outside both buttons, so this pointer has no button to belong to when it is
    // released over "a".
    down(Vec2{5, 5});
    frame();
    up(a_at);
    frame();
    EXPECT_TRUE(clicks.empty()) << "a pointer that went down elsewhere does not click on its way up";
    b->interactable = false;
    tap(a_at);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(b->pressed_look());
}

TEST_F(UiPointerTest, AnOverlayHidesWhatLiesUnderItUntilItIsHidden) {
    GameObject* overlay = nullptr;
    build([&] {
        button(canvas("game"), "nextlvl", Vec2{300, 300});
        // Created first but drawn on top by its sort order, like a full-screen ad.
        GameObject& ad = canvas("ad", 100);
        // A zero size delta with anchors at 0 and 1 stretches the overlay over its whole canvas,
        // whatever the window size.
        overlay = &element(ad, "overlay", Vec2{0.0f});
        auto& rt = *overlay->get_component<RectTransform>();
        rt.anchor_min = Vec2{0.0f};
        rt.anchor_max = Vec2{1.0f};
        overlay->add_component<Image>().color = Color{0, 0, 0, 0.8f};
    });
    EXPECT_EQ(ui().hit_test(centre), overlay);
    // The overlay has no handler of its own, and the search does not carry on to the button below
    // it. That is why hit_test() finds the overlay while handler_at() finds nothing.
    EXPECT_EQ(ui().handler_at(centre), nullptr);
    tap(centre);
    EXPECT_TRUE(clicks.empty());
    std::string error;
    // A true result only means that the named element was found and the tap was queued. Whether it
    // clicks is settled in the next frame, by what lies on top at that point.
    ASSERT_TRUE(ui().press("nextlvl", error)) << error;
    frame();
    EXPECT_TRUE(clicks.empty()) << "press taps through the ordinary path, so the overlay takes it";
    // The overlay object stays active; its image merely stops taking pointers, which is enough for
    // the tap to reach the button.
    overlay->get_component<Image>()->raycast_target = false;
    ASSERT_TRUE(ui().press("nextlvl", error)) << error;
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"nextlvl"})) << "a press is a whole tap within one frame";
}

TEST_F(UiPointerTest, PressRefusesNamesThatNoActiveElementHas) {
    GameObject* panel = nullptr;
    build([&] {
        GameObject& c = canvas();
        panel = &element(c, "winpanel", Vec2{800, 800});
        button(*panel, "nextlvl", Vec2{200, 100});
        engine.create_object("not_ui").add_component<Button>();
    });
    // Only the parent is switched off. The button must count as inactive through it, although its
    // own active state is never touched.
    panel->set_active(false);
    std::string error;
    EXPECT_FALSE(ui().press("nextlvl", error));
    EXPECT_EQ(error, "no active element named \"nextlvl\"");
    EXPECT_FALSE(ui().press("nothing", error));
    EXPECT_FALSE(ui().press("not_ui", error)) << "a button that is not on a canvas cannot be tapped";
    panel->set_active(true);
    EXPECT_TRUE(ui().press("nextlvl", error));
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"nextlvl"}));
}

TEST_F(UiPointerTest, TwoPressesInOneFrameBothClick) {
    build([&] {
        GameObject& c = canvas();
        button(c, "one", Vec2{200, 200}, Vec2{-300, 0});
        button(c, "two", Vec2{200, 200}, Vec2{300, 0});
    });
    std::string error;
    // Both taps sit in the queue for the same frame, and each carries its own down and up. The
    // clicks must come out in the order of the calls.
    ASSERT_TRUE(ui().press("one", error));
    ASSERT_TRUE(ui().press("two", error));
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(engine.input().mouse_button(0)) << "no press leaves the pointer held";
}

TEST_F(UiPointerTest, ButtonsWorkWhileTheGameInputIsBlocked) {
    build([&] { button(canvas(), "Close", Vec2{200, 200}); });
    // Blocking holds input back from the game, not from the UI, so a Close button can still be
    // used. A joystick does read zero while blocked, as a later test checks.
    engine.input().set_blocked(true);
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Close"}));
}

TEST_F(UiPointerTest, PointerAreasGetTheirDownAndTheirUpEvenWhenTheFingerSlidesOff) {
    struct Seen {
        const char* what;
        int id;
        Vec2 at;
    };
    std::vector<Seen> seen;
    PointerArea* left = nullptr;
    build([&] {
        GameObject& c = canvas();
        // 540 by 1920 units make 270 by 960 pixels, so this area covers x from 0 to 270 and the
        // other one the right half. The downs at x 100 and 400 therefore land on different areas.
        left = &element(c, "left", Vec2{540, 1920}, Vec2{-270, 0}).add_component<PointerArea>();
        left->on_pointer_down = [&](int id, Vec2 at) { seen.push_back({"down", id, at}); };
        left->on_pointer_up = [&](int id, Vec2 at) { seen.push_back({"up", id, at}); };
        auto& right = element(c, "right", Vec2{540, 1920}, Vec2{270, 0}).add_component<PointerArea>();
        right.on_pointer_down = [&](int id, Vec2 at) { seen.push_back({"down right", id, at}); };
    });
    down(Vec2{100, 500}, 0);
    down(Vec2{400, 500}, 1);
    frame();
    EXPECT_TRUE(left->held());
    EXPECT_EQ(left->held_pointer(), 0);
    move(Vec2{500, 500}, 0);  // onto the right half
    // The area that took the down keeps the finger until its up, and receives the position of the
    // release, here x 500, well inside the other half.
    up(Vec2{500, 520}, 0);
    frame();
    EXPECT_FALSE(left->held());
    // Exactly three entries: sliding onto the right half gives that area no down for finger 0.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_STREQ(seen[0].what, "down");
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_EQ(seen[0].at, (Vec2{100, 500}));
    EXPECT_STREQ(seen[1].what, "down right");
    EXPECT_EQ(seen[1].id, 1);
    EXPECT_STREQ(seen[2].what, "up");
    EXPECT_EQ(seen[2].at, (Vec2{500, 520}));
}

// The radius is 100 pixels, so the expected value is the offset divided by 100, cut to length 1.
// For (300, -300) the length is about 424, which leaves the direction alone: 0.707 and -0.707.
struct StickCase {
    const char* name;
    Vec2 at;  // pixels from the stick's centre; the stick is 200 pixels across
    Vec2 expected;
};

// UiPointerTest already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class JoystickDragTest : public UiPointerTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(JoystickDragTest, DragValuesStayInTheUnitCircle) {
    Joystick* stick = nullptr;
    build([&] { stick = &element(canvas(), "joystick", Vec2{400, 400}).add_component<Joystick>(); });
    // Pressing the exact centre first shows that a held stick can still read zero; the value then
    // comes from the move alone.
    down(centre);
    frame();
    EXPECT_TRUE(stick->dragging());
    EXPECT_EQ(stick->value(), (Vec2{0.0f}));
    move(centre + GetParam().at);
    frame();
    EXPECT_NEAR(stick->horizontal(), GetParam().expected.x, 1e-5f);
    EXPECT_NEAR(stick->vertical(), GetParam().expected.y, 1e-5f);
    // These bounds have no tolerance, unlike the comparisons above, so rounding must not push the
    // horizontal value past 1 either.
    EXPECT_GE(stick->horizontal(), -1.0f);
    EXPECT_LE(stick->horizontal(), 1.0f);
    // The release may be far off the stick: FarLeft ends at x = 270 - 400 = -130, outside the
    // window, and must still reset it.
    up(centre + GetParam().at);
    frame();
    EXPECT_EQ(stick->value(), (Vec2{0.0f})) << "zero when released";
}

// The dead zone works on the length, not on each axis. (3, -7) has length 0.076 and reads zero,
// while (6, -15) has length 0.16 and keeps even its small 0.06. Values past the zone are not
// rescaled.
INSTANTIATE_TEST_SUITE_P(
    Drags, JoystickDragTest,
    ::testing::Values(StickCase{"Centre", Vec2{0, 0}, Vec2{0, 0}},
                      StickCase{"HalfRight", Vec2{50, 0}, Vec2{0.5f, 0}},
                      StickCase{"FullUp", Vec2{0, 100}, Vec2{0, 1}},
                      StickCase{"FarLeft", Vec2{-400, 0}, Vec2{-1, 0}},
                      StickCase{"FarDiagonal", Vec2{300, -300}, Vec2{0.70710678f, -0.70710678f}},
                      StickCase{"SmallDownInTheDeadZone", Vec2{3, -7}, Vec2{0, 0}},
                      StickCase{"JustPastTheDeadZone", Vec2{6, -15}, Vec2{0.06f, -0.15f}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiPointerTest, AStickLetsGoWhenHiddenOrWhenAnOverlayTakesTheInput) {
    Joystick* stick = nullptr;
    build([&] { stick = &element(canvas(), "joystick", Vec2{400, 400}).add_component<Joystick>(); });
    down(centre);
    move(centre + Vec2{100, 0});
    frame();
    EXPECT_FLOAT_EQ(stick->horizontal(), 1.0f);
    // No frame runs between blocking and reading, so the stick must answer zero at once rather
    // than after the next update.
    engine.input().set_blocked(true);
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.0f);
    engine.input().set_blocked(false);
    // Hiding ends the drag itself, again without a frame. Showing the stick again must not resume
    // it, although the finger never sent an up.
    stick->game_object().set_active(false);
    EXPECT_FALSE(stick->dragging());
    stick->game_object().set_active(true);
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.0f);
}

TEST_F(UiPointerTest, TheLastFingerOnAStickDoesNotReleaseItForAnother) {
    Joystick* stick = nullptr;
    build([&] {
        GameObject& c = canvas();
        stick = &element(c, "joystick", Vec2{400, 400}).add_component<Joystick>();
        // (400, -700) units are (200, -350) pixels from the centre, which is where the second
        // finger taps. The button spans x from 420 to 520, clear of the stick's 170 to 370.
        button(c, "kick", Vec2{200, 200}, Vec2{400, -700});
    });
    down(centre, 0);
    move(centre + Vec2{0, 50}, 0);
    down(centre + Vec2{200, -350}, 1);
    up(centre + Vec2{200, -350}, 1);
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"kick"}));
    // 50 pixels up out of a radius of 100 give 0.5; the up of finger 1 must not be taken for that
    // of finger 0.
    EXPECT_FLOAT_EQ(stick->vertical(), 0.5f) << "a tap with a second finger leaves the stick held";
}

TEST_F(UiPointerTest, TwoTapsWithinOneFrameClickOnceAndTheNextFramesTapClicksAgain) {
    build([&] { button(canvas(), "nextlvl", Vec2{400, 200}); });
    // One button gives one click for both pairs in this frame, while two different buttons tapped
    // in one frame each give theirs.
    down(centre);
    up(centre);
    down(centre);
    up(centre);
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"nextlvl"}));
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"nextlvl", "nextlvl"}));
}

}  // namespace
}  // namespace pp
