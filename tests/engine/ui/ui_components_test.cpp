/*
 * Checks the parts that decide how a UI element looks: the fill fraction of an image, the parser
 * that splits tagged text into styled runs, and the draw list made from the object tree. The first
 * two are fed values directly. The draw list test builds a small canvas, collects its elements and
 * turns them into items in pixels, then changes the widgets and builds the list anew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

struct FillCase {
    const char* name;
    float written;
    float held;
};

class ImageFillTest : public EngineTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, TheFillFractionIsHeldWithinZeroAndOne) {
    Image* img = nullptr;
    build([&] { img = &engine.create_object("bar").add_component<Image>(); });
    img->set_fill_amount(GetParam().written);
    EXPECT_EQ(img->fill_amount(), GetParam().held);
}

constexpr float k_inf = std::numeric_limits<float>::infinity();

// NaN compares false with everything, so a plain pair of limit checks could let it through; it is
// expected to become 0. HealthBelowZero is the sum a health bar makes when a hit is larger than
// what is left.
INSTANTIATE_TEST_SUITE_P(Writes, ImageFillTest,
                         ::testing::Values(FillCase{"Negative", -0.5f, 0.0f}, FillCase{"Zero", 0.0f, 0.0f},
                                           FillCase{"Inside", 0.3f, 0.3f}, FillCase{"One", 1.0f, 1.0f},
                                           FillCase{"Above", 1.7f, 1.0f},
                                           FillCase{"HealthBelowZero", 0.1f - 0.2f, 0.0f},
                                           FillCase{"NotANumber", std::nanf(""), 0.0f},
                                           FillCase{"Infinite", k_inf, 1.0f},
                                           FillCase{"MinusInfinite", -k_inf, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ImageFill, TenHitsOfATenthEmptyAFullBarExactly) {
    Image img;
    for (int i = 0; i < 10; ++i) {
        // 0.1f is not exactly a tenth, so ten steps can end slightly beside zero. The setter holds
        // a result below zero at exactly 0, which the strict comparison relies on.
        img.set_fill_amount(img.fill_amount() - 0.1f);
    }
    EXPECT_EQ(img.fill_amount(), 0.0f);
}

struct RichCase {
    const char* name;
    const char* text;
    // Expected pieces in text order, each with its complete style and not just what its tag
    // changed.
    std::vector<TextRun> runs;
};

const TextStyle k_base{Color{1, 1, 1, 1}, false, 40};
TextStyle styled(Color c, bool bold, int size) {
    return TextStyle{c, bold, size};
}
const Color k_red{1, 0, 0, 1};
// Matches #ff8000 in the cases below: each pair of hex digits is divided by 255.
const Color k_hex{1.0f, 0x80 / 255.0f, 0.0f, 1.0f};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, ParsesTheTagSubset) {
    EXPECT_EQ(parse_rich_text(GetParam().text, k_base), GetParam().runs);
}

// A tag changes only its own property and inherits the rest, so c in Nested is bold, 80 and red at
// once. Tags that are unknown, malformed or closed out of order stay in the text as written. In
// MismatchedClose the stray </color> is kept inside the bold run, which lasts until </b>. An empty
// tag pair leaves no run behind, and neighbours of equal style are joined into one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "64", {{"64", k_base}}}, RichCase{"Empty", "", {}},
        RichCase{"Colour",
                 "Time <color=#ff8000>12</color> s",
                 {{"Time ", k_base}, {"12", styled(k_hex, false, 40)}, {" s", k_base}}},
        RichCase{"ColourWithAlpha",
                 "<color=#ff000080>x</color>",
                 {{"x", styled(Color{1, 0, 0, 128 / 255.0f}, false, 40)}}},
        RichCase{"NamedColour", "<color=red>RED</color>", {{"RED", styled(k_red, false, 40)}}},
        RichCase{"Nested",
                 "<b>a<size=80>b<color=red>c</color></size></b>d",
                 {{"a", styled(k_base.color, true, 40)},
                  {"b", styled(k_base.color, true, 80)},
                  {"c", styled(k_red, true, 80)},
                  {"d", k_base}}},
        RichCase{"UnknownTagStaysText", "<i>x</i>", {{"<i>x</i>", k_base}}},
        RichCase{"BadColourStaysText", "<color=#12>x</color>", {{"<color=#12>x</color>", k_base}}},
        RichCase{"BadSizeStaysText", "<size=-3>x", {{"<size=-3>x", k_base}}},
        RichCase{"MismatchedCloseStaysText",
                 "<b>x</color>y</b>",
                 {{"x</color>y", styled(k_base.color, true, 40)}}},
        RichCase{"OpenTagLastsToTheEnd", "a<b>b", {{"a", k_base}, {"b", styled(k_base.color, true, 40)}}},
        RichCase{"UnclosedBracket", "1 < 2", {{"1 < 2", k_base}}},
        RichCase{"TagsAreCaseInsensitive", "<B>x</B>", {{"x", styled(k_base.color, true, 40)}}},
        RichCase{"SameStyleRunsMerge", "a<b></b>b", {{"ab", k_base}}}),
    [](const auto& p) { return std::string(p.param.name); });

class UiDrawListTest : public EngineTest {
  protected:
    // Collects and builds from scratch on each call, so widget changes show in the next list
    // without running a frame.
    UiDrawList draw() {
        UiDrawList list;
        build_ui_draw_list(collect_ui_elements(engine), engine.screen_size(), list);
        return list;
    }
    GameObject& element(GameObject& parent, const char* name, Vec2 size) {
        GameObject& g = engine.create_object(name, &parent);
        g.add_component<RectTransform>().size_delta = size;
        return g;
    }
};

TEST_F(UiDrawListTest, ImagesLabelsAndSticksDrawInTreeOrderWithTheirLooks) {
    Button* button = nullptr;
    Image* health = nullptr;
    Joystick* stick = nullptr;
    build([&] {
        GameObject& c = engine.create_object("canvas");
        c.add_component<Canvas>();
        GameObject& b = element(c, "btn", Vec2{400, 200});
        b.add_component<Image>().color = Color{0.5f, 1.0f, 1.0f, 1.0f};
        button = &b.add_component<Button>();
        Text& t = element(b, "label", Vec2{400, 200}).add_component<Text>();
        t.text = "Retry <size=100>now</size>";
        t.rich = true;
        t.font_size = 60;
        health = &element(c, "health", Vec2{300, 40}).add_component<Image>();
        health->fill_method = FillMethod::Horizontal;
        health->set_fill_amount(0.25f);
        health->corner_radius = 10.0f;
        stick = &element(c, "joystick", Vec2{400, 400}).add_component<Joystick>();
        // Fully transparent, so it must add no item to the list.
        Image& hidden = element(c, "clear", Vec2{100, 100}).add_component<Image>();
        hidden.color.a = 0.0f;
    });
    UiDrawList list = draw();
    ASSERT_EQ(list.items.size(), 5u);  // button, label, bar, stick base and knob; the clear image is skipped
    EXPECT_EQ(list.items[0].quad.color, (Color{0.5f, 1.0f, 1.0f, 1.0f}));
    ASSERT_EQ(list.items[1].kind, UiDrawItem::Kind::Text);
    // A text item carries only an index; its runs are kept in the list's separate texts array.
    const UiTextBlock& label = list.texts[static_cast<std::size_t>(list.items[1].text)];
    ASSERT_EQ(label.runs.size(), 2u);
    EXPECT_EQ(label.runs[0].style.size, 30) << "60 reference units are 30 pixels at 540 × 960";
    // The size set by the tag is scaled like the base size: 100 units become 50 pixels.
    EXPECT_EQ(label.runs[1].style.size, 50);
    EXPECT_EQ(list.items[2].quad.fill_method, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(list.items[2].quad.fill_amount, 0.25f);
    // Corner radii scale too: 10 units become 5 pixels.
    EXPECT_FLOAT_EQ(list.items[2].quad.corner_radius, 5.0f);
    EXPECT_TRUE(list.items[3].quad.ellipse);
    EXPECT_EQ(list.items[4].quad.rect.center(), list.items[3].quad.rect.center())
        << "the knob rests at the centre";

    button->set_pressed_look(true);
    stick->set_drag_value(Vec2{1.0f, 0.0f});
    // An empty bar adds no item, so the later ones move up by one: the stick's base is now item 2
    // and its knob item 3.
    health->set_fill_amount(0.0f);
    list = draw();
    ASSERT_EQ(list.items.size(), 4u) << "an empty bar draws nothing";
    EXPECT_LT(list.items[0].quad.color.r, 0.5f) << "pressed buttons are darker";
    // The stick is 400 units wide, which is 200 pixels, so its rim lies 100 pixels from the
    // centre.
    EXPECT_FLOAT_EQ(list.items[3].quad.rect.center().x - list.items[2].quad.rect.center().x, 100.0f)
        << "at full deflection the knob sits on the rim";
}

}  // namespace
}  // namespace pp
