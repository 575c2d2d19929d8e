#include "dalgona_fixture.h"
#include "engine/render/mesh_renderer.h"

namespace pp {
namespace {

using testing::DalgonaTest;

class CarelessHand : public DalgonaTest {
  protected:
    void SetUp() override { start_carving(1); }
    Color needle_colour() {
        const auto looks = candy().needle->get_components_in_children<MeshRenderer>();
        return looks.empty() ? Color{} : looks.front()->material().get_color("_Color");
    }
    bool red() { return needle_colour().g < 0.5f; }
    void move(const Vec2& to) { pointer(InputEvent::Kind::PointerMove, to); }
    bool broke(const char* why) { return engine.log().count(why) == 1 && !candy().active; }
};

// The end of a stroke is warned of plainly: the needle turns red and shakes hard, and a creak sounds
// once; letting go takes the warning away.
TEST_F(CarelessHand, TheStrokeLimitIsWarnedWithColourShakeAndACreak) {
    hold();
    simulate(candy().max_time - Level_5_Control_Dalgona::k_warning_seconds - 0.1);
    EXPECT_FALSE(candy().warning());
    EXPECT_FALSE(red());
    EXPECT_TRUE(starts("candy_creak").empty());
    simulate(0.2);
    EXPECT_TRUE(candy().warning());
    EXPECT_TRUE(red());
    EXPECT_TRUE(candy().anim->is_in_state("needle_zigzag_timeout"));
    EXPECT_EQ(starts("candy_creak").size(), 1u);
    EXPECT_EQ(text_of("animpanel_text"), "Let go!");
    simulate(0.5);
    EXPECT_EQ(starts("candy_creak").size(), 1u) << "one creak a warning";
    lift();
    frames(2);
    EXPECT_FALSE(candy().warning());
    EXPECT_FALSE(red());
    EXPECT_TRUE(candy().active);
    hold();
    frames(2);
    EXPECT_EQ(text_of("animpanel_text"), "Carving...");
}

// A finger that slides while it holds is warned at two thirds of the limit and breaks the candy
// past it; a small wobble does nothing.
TEST_F(CarelessHand, ASlidingFingerBreaksTheCandy) {
    const Vec2 from{270.0f, 300.0f};
    const float limit = Level_5_Control_Dalgona::k_slip * engine.screen_size().y;
    hold(from);
    frames(5);
    move(from + Vec2{0.2f * limit, 0.0f});
    frames(5);
    EXPECT_FALSE(candy().warning());
    move(from + Vec2{0.0f, 0.8f * limit});
    frames(5);
    EXPECT_TRUE(candy().warning());
    EXPECT_EQ(text_of("animpanel_text"), "Hold still!");
    EXPECT_TRUE(candy().active);
    move(from + Vec2{0.0f, 1.05f * limit});
    frames(2);
    EXPECT_TRUE(broke("slip"));
    simulate(3.5);
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
}

// Jabbing the candy breaks it: the third quick press warns, the fourth breaks; presses with a rest
// between them never do.
TEST_F(CarelessHand, QuickJabsBreakTheCandyAndRestedPressesDoNot) {
    for (int k = 0; k < 10; ++k) {
        hold();
        simulate(0.2);
        lift();
        simulate(0.6);
    }
    EXPECT_TRUE(candy().active);
    EXPECT_EQ(engine.log().count("jab"), 0u);
    simulate(2.0);
    for (int k = 0; k < 3; ++k) {
        tap_pixels(Vec2{270.0f, 300.0f});
    }
    EXPECT_TRUE(candy().warning());
    EXPECT_TRUE(candy().active);
    tap_pixels(Vec2{270.0f, 300.0f});
    EXPECT_TRUE(broke("jab"));
}

}  // namespace
}  // namespace pp
