#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "redlight_fixture.h"
#include "services/ad_network.h"

namespace pp {
namespace {

using testing::RedLightTest;

struct ScreenCase {
    const char* name;
    Vec2 size;
};

std::string case_name(const ::testing::TestParamInfo<ScreenCase>& p) {
    return p.param.name;
}

// Where the HUD lies on screens of many shapes.
class RedLightLayout : public RedLightTest, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    RedLightLayout() : RedLightTest(0) { engine.set_screen_size(GetParam().size); }

    std::optional<UiRect> rect(const std::string& name) {
        GameObject* g = engine.find_by_name(name);
        return g ? ui_screen_rect(engine, *g) : std::nullopt;
    }
    UiRect must_rect(const std::string& name) {
        const auto r = rect(name);
        EXPECT_TRUE(r.has_value()) << name << " is not laid out";
        return r.value_or(UiRect{});
    }
    static bool overlap(const UiRect& a, const UiRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
    // Pixels per reference unit: every canvas, the ad banner's too, scales the same way.
    float scale() const {
        const Vec2 s = GetParam().size;
        return std::min(s.x / 1080.0f, s.y / 1920.0f);
    }
    // The doll's middle line, from her knees to the top of her head, on the screen.
    std::vector<Vec2> doll_on_screen() {
        std::vector<Vec2> out;
        const Vec3 base = doll().transform().position();
        for (const float h : {2.0f, 4.0f, 6.0f, 7.5f, 8.5f}) {
            const Vec3 p = Camera::main(engine)->world_to_screen_point(base + Vec3{0.0f, h, 0.0f});
            out.push_back(Vec2{p.x, p.y});
        }
        return out;
    }
    // Every label with text and every visible image smaller than half the screen (the shades of
    // the panels are meant to cover everything) that lies over one of the doll's points.
    std::vector<std::string> hud_over_the_doll() {
        const Vec2 screen = GetParam().size;
        std::vector<std::string> over;
        const auto points = doll_on_screen();
        for (const UiElement& e : collect_ui_elements(engine)) {
            const Text* t = e.object->get_component<Text>();
            const Image* i = e.object->get_component<Image>();
            const bool shows = (t && !t->text.empty()) || (i && i->color.a > 0.05f);
            const Vec2 size = e.rect.size();
            if (!shows || size.x * size.y > 0.5f * screen.x * screen.y) {
                continue;
            }
            for (const Vec2& p : points) {
                if (e.rect.contains(p)) {
                    over.push_back(e.object->name());
                    break;
                }
            }
        }
        return over;
    }
};

TEST_P(RedLightLayout, TheStickStaysAboveTheBottomBanner) {
    const float banner =
        static_cast<float>(AdSize::anchored_adaptive_for_current_orientation(AdSize::k_full_width).height) *
        scale();
    start_level();
    const UiRect stick = must_rect("joystick");
    EXPECT_GE(stick.min.y, banner + 4.0f) << "the stick reaches down to " << stick.min.y << " px";
    EXPECT_GE(stick.min.x, 0.0f);
    EXPECT_LE(stick.max.x, GetParam().size.x);
}

TEST_P(RedLightLayout, TheDollAndHerTurnStayInClearView) {
    start_level();
    const auto points = doll_on_screen();
    for (const Vec2& p : points) {
        ASSERT_GT(p.y, 0.0f);
        ASSERT_LT(p.y, GetParam().size.y) << "the doll is off the screen";
    }
    EXPECT_EQ(hud_over_the_doll(), std::vector<std::string>{}) << "in green";
    ASSERT_TRUE(run_until([&] { return doll().animcor && shown(ui().redlightobj); }, 12.0));
    EXPECT_EQ(hud_over_the_doll(), std::vector<std::string>{}) << "in red";
    // At the line, with the win effect up, and the camera caught up with the runner.
    runner().transform().set_position(Vec3{0.0f, 0.0f, 27.2f});
    simulate(3.0);
    ASSERT_TRUE(runner().win);
    ASSERT_TRUE(shown(ui().wineffet));
    EXPECT_EQ(hud_over_the_doll(), std::vector<std::string>{}) << "at the win";
}

TEST_P(RedLightLayout, TheRatingPopupShadesAndBlocksWhatIsBehindIt) {
    engine.settings().set_int("level", 2);
    ui().winpanel->set_active(true);
    frames(1);
    const UiRect next = must_rect("nextlvl");
    press("rate_us");
    ASSERT_TRUE(shown(runner().ratepop));
    // A tap on "Next level" (or "Rate us") lands on the shade, not on the button.
    const UiRect shade = must_rect("ratepop");
    EXPECT_LE(shade.min.x, 0.0f);
    EXPECT_LE(shade.min.y, 0.0f);
    EXPECT_GE(shade.max.x, GetParam().size.x);
    EXPECT_GE(shade.max.y, GetParam().size.y);
    InputEvent tap;
    tap.kind = InputEvent::Kind::PointerDown;
    tap.position = next.center();
    engine.input().push(tap);
    tap.kind = InputEvent::Kind::PointerUp;
    engine.input().push(tap);
    frames(2);
    EXPECT_EQ(engine.settings().get_int("level"), 2);
    EXPECT_FALSE(engine.scene_load_pending());
    // The stars are star glyphs, lit in gold.
    press("RateGame4");
    GameObject* lit = runner().starts[4].get();
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->active_in_hierarchy());
    EXPECT_EQ(lit->get_component<Text>()->text, "\u2605");
    // A rating below five thanks the player, clear of the win panel's title and its buttons.
    press("Submit");
    ASSERT_TRUE(shown(runner().feedback));
    const UiRect thanks = must_rect("feedback");
    EXPECT_FALSE(overlap(thanks, next));
    EXPECT_FALSE(overlap(thanks, must_rect("win_title")));
    EXPECT_FALSE(overlap(thanks, must_rect("rate_us")));
}

INSTANTIATE_TEST_SUITE_P(Screens, RedLightLayout,
                         ::testing::Values(ScreenCase{"Phone540x960", {540.0f, 960.0f}},
                                           ScreenCase{"Phone720x1280", {720.0f, 1280.0f}},
                                           ScreenCase{"Phone1080x1920", {1080.0f, 1920.0f}},
                                           ScreenCase{"TallPhone1080x2400", {1080.0f, 2400.0f}},
                                           ScreenCase{"Landscape1280x720", {1280.0f, 720.0f}}),
                         case_name);

}  // namespace
}  // namespace pp
