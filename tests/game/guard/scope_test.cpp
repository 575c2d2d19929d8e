#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/guard/Movement.h"
#include "game/guard/ScopeController.h"
#include "game/guard/TouchArea.h"
#include "guard_fixture.h"

namespace pp {
namespace {

class GuardScope : public testing::GuardDay1Test {
  protected:
    // Starts the day and waits for the first losers to stand still under their lasers.
    void to_first_red() {
        press("TapToStart");
        ASSERT_TRUE(run_until([&] { return gm().RedLight && gm().LosersCount > 0; }, 5.0));
        simulate(0.6);
    }
    Vec3 aim_point(CharactesrController& r) { return r.transform().position() + Vec3{0.0f, 1.5f, -0.2f}; }
    bool is_open() { return cam().field_of_view < 50.0f; }
    int log_count(const std::string& text) {
        int n = 0;
        for (const auto& l : engine.log().lines()) {
            n += l.text == text ? 1 : 0;
        }
        return n;
    }
};

TEST_F(GuardScope, NothingBeforeTheStartTapAndNoOpeningOnGreen) {
    hold_and_drag(Vec2{40.0f, 0.0f});
    EXPECT_FALSE(is_open());
    release();
    press("TapToStart");
    ASSERT_TRUE(gm().GreenLight);
    const Quat before = rig().transform().rotation();
    hold_and_drag(Vec2{40.0f, 0.0f});
    EXPECT_FALSE(is_open());
    EXPECT_EQ(rig().transform().rotation(), before);
    release();
    EXPECT_EQ(plays("fire1"), 0);
}

// Open: field of view 30, the overlay on, rifle and day label off; the turn is Sensitivity degrees
// per pixel of drag on each axis.
TEST_F(GuardScope, HoldingOnRedOpensTheScopeAndDraggingTurnsIt) {
    to_first_red();
    const Vec3 e0 = rig().transform().local_euler_angles();
    hold_and_drag(Vec2{50.0f, -30.0f});
    EXPECT_FLOAT_EQ(cam().field_of_view, 30.0f);
    EXPECT_TRUE(shown(rig().Scope));
    EXPECT_FALSE(shown(rig().Sniper));
    EXPECT_FALSE(gm().Day->game_object().active_self());
    const Vec3 e1 = rig().transform().local_euler_angles();
    const float s = rig().Sensitivity;
    EXPECT_NEAR(e1.y - e0.y, 50.0f * s, 1e-3f);
    EXPECT_NEAR(e1.x - e0.x, 30.0f * s, 1e-3f);  // dragging down looks down
}

TEST_F(GuardScope, AHitOnAMarkedLoserCountsItDownOnce) {
    to_first_red();
    CharactesrController& l = *marked().front();
    const int before = gm().LosersCount;
    hold_and_drag(drag_onto(aim_point(l)));
    const Vec3 aimed = rig().transform().local_euler_angles();
    release();
    EXPECT_EQ(plays("fire1"), 1);
    EXPECT_EQ(gm().LosersCount, before - 1);
    EXPECT_TRUE(l.Dead);
    EXPECT_EQ(l.tag(), "Player");
    EXPECT_FALSE(l.get_component<BoxCollider>()->enabled());
    EXPECT_FALSE(l.Leaser->enabled());
    EXPECT_FALSE(l.outline->enabled());
    EXPECT_TRUE(l.animator->get_bool("Dying"));
    EXPECT_FALSE(l.animator->get_bool("Run"));
    EXPECT_EQ(l.transform().parent(), gm().eliminatedTarget.get());
    EXPECT_FALSE(gm().Failed);
    // Recoil kicks both angles by 1 to 2 degrees, and 0.05 s later they are exactly as before.
    const Vec3 kicked = rig().transform().local_euler_angles();
    EXPECT_GE(kicked.x - aimed.x, 1.0f - 1e-3f);
    EXPECT_LE(kicked.x - aimed.x, 2.0f + 1e-3f);
    EXPECT_GE(kicked.y - aimed.y, 1.0f - 1e-3f);
    EXPECT_LE(kicked.y - aimed.y, 2.0f + 1e-3f);
    simulate(0.06);
    EXPECT_EQ(rig().transform().local_euler_angles(), aimed);
    // The body has no shootable collider any more: a second shot along the same line misses it.
    EXPECT_TRUE(is_open());
    simulate(1.0);
    EXPECT_FALSE(is_open());
    EXPECT_TRUE(shown(rig().Sniper));
    EXPECT_TRUE(gm().Day->game_object().active_self());
    hold_and_drag(drag_onto(aim_point(l)));
    release();
    EXPECT_EQ(gm().LosersCount, before - 1);
}

TEST_F(GuardScope, AHitOnAnyoneElseFailsTheDay) {
    to_first_red();
    CharactesrController* innocent = unmarked_in_crowd();
    ASSERT_NE(innocent, nullptr);
    hold_and_drag(drag_onto(aim_point(*innocent)));
    release();
    EXPECT_TRUE(gm().Failed);
    EXPECT_TRUE(innocent->Dead);
    EXPECT_EQ(log_count("Failed"), 1);
    simulate(1.45);
    EXPECT_FALSE(shown(gm().FailedMenu));
    simulate(0.1);
    EXPECT_TRUE(shown(gm().FailedMenu));
    EXPECT_FALSE(shown(gm().SuccesMenu));
    EXPECT_FALSE(shown(gm().RemainingWindow));
    // No more shots once the day is over.
    hold_and_drag(Vec2{0.0f});
    release();
    EXPECT_EQ(plays("fire1"), 1);
}

// A miss changes no counter and closes 0.1 s later; a pointer held when a close delay ends keeps
// the scope open, and its release fires again.
TEST_F(GuardScope, AMissClosesSoonAndAHeldPointerKeepsTheScopeOpen) {
    to_first_red();
    const int before = gm().LosersCount;
    hold_and_drag(Vec2{0.0f, 600.0f});  // up into the sky
    release();
    EXPECT_EQ(gm().LosersCount, before);
    EXPECT_FALSE(gm().Failed);
    frames(4);
    EXPECT_TRUE(is_open());
    simulate(0.1);
    EXPECT_FALSE(is_open());
    EXPECT_EQ(rig().transform().local_euler_angles().y, 0.0f);

    hold_and_drag(Vec2{0.0f, 600.0f});
    release();
    hold_and_drag(Vec2{0.0f});  // held again before the 0.1 s are up
    simulate(0.3);
    EXPECT_TRUE(is_open());
    release();
    EXPECT_EQ(plays("fire1"), 3);
}

// A scope opened on red and still open when the light turns green fires on release.
TEST_F(GuardScope, AScopeStillOpenOnGreenFiresOnRelease) {
    to_first_red();
    hold_and_drag(Vec2{0.0f});
    for (auto* l : marked()) {
        l->Dead = true;
        l->game_object().set_tag("Player");
        --gm().LosersCount;
    }
    ASSERT_TRUE(run_until([&] { return gm().GreenLight; }, 1.0));
    EXPECT_TRUE(is_open());
    release();
    EXPECT_EQ(plays("fire1"), 1);
}

TEST_F(GuardScope, TheTouchAreaFollowsTheMouseWhenItsPointerIsNoTouch) {
    press("TapToStart");  // the start panel takes presses until then
    TouchArea& area = *rig().fixedtouch;
    EXPECT_EQ(area.touchDist, Vec2{0.0f});
    const Vec2 mid = engine.screen_size() * 0.5f;
    pointer(InputEvent::Kind::PointerDown, mid);
    EXPECT_TRUE(area.pressed);
    pointer(InputEvent::Kind::PointerMove, mid + Vec2{12.0f, -7.0f});
    EXPECT_EQ(area.touchDist, (Vec2{12.0f, -7.0f}));
    frames(1);
    EXPECT_EQ(area.touchDist, Vec2{0.0f});
    release();
    EXPECT_FALSE(area.pressed);
    EXPECT_EQ(area.touchDist, Vec2{0.0f});
}

// The mouse scope: the secondary button takes a racer out. Counting the loser down is ours, or the
// red light would never end.
TEST_F(GuardScope, TheMouseScopeRemovesWhatItHits) {
    to_first_red();
    rig().set_enabled(false);
    CharactesrController& l = *marked().front();
    const int before = gm().LosersCount;
    // A mouse rig at the guard's post whose rest pose looks at the loser.
    GameObject& post = engine.create_object("mouse_rig");
    post.transform().set_position(rig().transform().position());
    post.transform().look_at(aim_point(l));
    ScopeController& mouse = post.add_component<ScopeController>();
    mouse.CharacterLayer = LayerMask::layer(8);
    mouse.gameManager = gm();
    frames(1);
    InputEvent click;
    click.kind = InputEvent::Kind::MouseButton;
    click.button = 1;
    click.down = true;
    engine.input().push(click);
    frames(1);
    EXPECT_EQ(gm().LosersCount, before - 1);
    EXPECT_FALSE(gm().Failed);
    EXPECT_EQ(plays("fire1"), 0);
    EXPECT_TRUE(marked().size() == static_cast<std::size_t>(before - 1));
}

TEST(GuardMovement, TurnsToItsStartAndWalksByTheKnob) {
    Engine e;
    GameObject& knob = e.create_object("knob");
    knob.transform().set_local_position(Vec3{1.0f, 0.5f, 0.0f});
    GameObject& walker = e.create_object("walker");
    Movement& m = walker.add_component<Movement>();
    m.analog = knob;
    m.walkingSpeed = 0.3f;
    e.frame(0.5);
    EXPECT_NEAR(walker.transform().local_euler_angles().y, 150.0f, 1e-3f);
    // Half a second at (1, 0, 0.5) × 0.3 in its own axes.
    const Vec3 expected = walker.transform().rotation() * Vec3{0.15f, 0.0f, 0.075f};
    const Vec3 p = walker.transform().position();
    EXPECT_NEAR(p.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.z, expected.z, 1e-4f);
}

// The same share of the screen dragged turns the scope as far on every window: a drag of a tenth
// of the height on a 1080 × 1920 screen measures what a tenth of the 960-pixel window does.
TEST_F(GuardScope, ADragMeasuresTheShareOfTheScreenNotItsPixels) {
    press("TapToStart");
    TouchArea& area = *rig().fixedtouch;
    for (const Vec2 screen : {Vec2{540.0f, 960.0f}, Vec2{1080.0f, 1920.0f}}) {
        engine.set_screen_size(screen);
        const Vec2 mid = screen * 0.5f;
        pointer(InputEvent::Kind::PointerDown, mid);
        pointer(InputEvent::Kind::PointerMove, mid + screen * Vec2{0.05f, 0.1f});
        EXPECT_NEAR(area.touchDist.x, 27.0f, 1e-3f) << screen.x;
        EXPECT_NEAR(area.touchDist.y, 96.0f, 1e-3f) << screen.x;
        release();
    }
}

}  // namespace
}  // namespace pp
