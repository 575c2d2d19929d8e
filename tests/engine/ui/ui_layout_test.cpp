/*
 * Checks where UI elements land on the screen and which of them are laid out at all. The tests
 * build small trees under a canvas, ask for an element's rectangle in pixels or for the ordered
 * list of elements, and compare with values worked out by hand. Sizes and offsets are given in
 * reference units of a 1080 × 1920 screen and are multiplied by one scale factor for the window.
 * The parameterised suite repeats the same tree at several window sizes; the tree tests use a
 * single size and look at scale, activity, canvas order and changes after building.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

struct WindowCase {
    int width;
    int height;
};

class UiLayoutTest : public EngineTest, public ::testing::WithParamInterface<WindowCase> {
  protected:
    GameObject& canvas() {
        GameObject& g = engine.create_object("canvas");
        g.add_component<Canvas>();
        return g;
    }
    static RectTransform& element(GameObject& parent, const char* name, Vec2 amin, Vec2 amax, Vec2 pivot,
                                  Vec2 size, Vec2 pos) {
        GameObject& g = parent.engine().create_object(name, &parent);
        auto& rt = g.add_component<RectTransform>();
        rt.anchor_min = amin;
        rt.anchor_max = amax;
        rt.pivot = pivot;
        rt.size_delta = size;
        rt.set_anchored_position(pos);
        return rt;
    }
    // A function that returns a value cannot use ASSERT, so a missing rectangle is reported here
    // and an empty one returned. The rectangle checks that follow will then usually fail as well.
    UiRect rect_of(const GameObject& g) {
        const auto r = ui_screen_rect(engine, g);
        EXPECT_TRUE(r.has_value()) << g.name() << " is not laid out";
        return r.value_or(UiRect{});
    }
    static void expect_rect(const UiRect& r, Vec2 min, Vec2 max) {
        EXPECT_NEAR(r.min.x, min.x, 1e-3f);
        EXPECT_NEAR(r.min.y, min.y, 1e-3f);
        EXPECT_NEAR(r.max.x, max.x, 1e-3f);
        EXPECT_NEAR(r.max.y, max.y, 1e-3f);
    }
};

TEST_P(UiLayoutTest, ElementsKeepTheirAnchorsAndScaleWithTheWindow) {
    const auto [w, h] = GetParam();
    engine.set_screen_size(Vec2{static_cast<float>(w), static_cast<float>(h)});
    // The smaller of the two ratios wins, so the reference area always fits. At 1280 × 720 that is
    // min(1.185, 0.375) = 0.375.
    const float s = std::min(static_cast<float>(w) / 1080.0f, static_cast<float>(h) / 1920.0f);
    const Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    GameObject* centred = nullptr;
    GameObject* corner = nullptr;
    GameObject* stretched = nullptr;
    GameObject* child = nullptr;
    GameObject* bottom_bar = nullptr;
    build([&] {
        GameObject& c = canvas();
        EXPECT_FLOAT_EQ(c.get_component<Canvas>()->scale_factor(screen), s);
        centred = &element(c, "centred", Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, Vec2{200, 100}, Vec2{100, -50})
                       .game_object();
        corner = &element(c, "corner", Vec2{1.0f}, Vec2{1.0f}, Vec2{1.0f}, Vec2{120, 80}, Vec2{-20, -20})
                      .game_object();
        // With anchors at opposite corners the size is added to the anchored span, so -40 makes
        // the element 40 units smaller than the canvas. The centred pivot splits that into 20 on
        // each side.
        stretched = &element(c, "stretched", Vec2{0.0f}, Vec2{1.0f}, Vec2{0.5f}, Vec2{-40, -40}, Vec2{0.0f})
                         .game_object();
        // Anchored to the left half of the parent's bottom edge: half the parent's width plus 0,
        // and a fixed height of 50 because both anchors share the same y.
        child = &element(*stretched, "child", Vec2{0.0f, 0.0f}, Vec2{0.5f, 0.0f}, Vec2{0.0f, 0.0f},
                         Vec2{0, 50}, Vec2{10, 10})
                     .game_object();
        bottom_bar =
            &element(c, "bar", Vec2{0.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{0.5f, 0.0f}, Vec2{0, 150}, Vec2{0, 0})
                 .game_object();
    });
    const Vec2 mid = screen * 0.5f;
    // At 540 × 960 the scale is 0.5 and the middle is (270, 480), which gives (270, 430) to (370,
    // 480).
    expect_rect(rect_of(*centred), mid + Vec2{100 - 100, -50 - 50} * s, mid + Vec2{100 + 100, -50 + 50} * s);
    // The pivot is the element's own upper corner, so the offset of -20 is the gap between that
    // corner and the screen's.
    expect_rect(rect_of(*corner), screen - Vec2{20 + 120, 20 + 80} * s, screen - Vec2{20, 20} * s);
    expect_rect(rect_of(*stretched), Vec2{20 * s}, screen - Vec2{20 * s});
    // The size of the stretched element, on which the child's relative width is based. At 540 ×
    // 960 it is 520 × 940, so the child spans x from 15 to 275.
    const Vec2 inner = screen - Vec2{40 * s};
    expect_rect(rect_of(*child), Vec2{20 * s} + Vec2{10 * s},
                Vec2{20 * s + 10 * s + inner.x * 0.5f, 20 * s + 10 * s + 50 * s});
    expect_rect(rect_of(*bottom_bar), Vec2{0.0f}, Vec2{screen.x, 150 * s});
}

// Covers half the reference, the reference itself, a taller window, a landscape one and an odd
// size, so that both the width and the height get to limit the scale.
INSTANTIATE_TEST_SUITE_P(WindowSizes, UiLayoutTest,
                         ::testing::Values(WindowCase{540, 960}, WindowCase{1080, 1920},
                                           WindowCase{720, 1600}, WindowCase{1280, 720},
                                           WindowCase{333, 999}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

// Reuses the helpers for tests without a parameter; GetParam must not be called in them.
class UiLayoutTreeTest : public UiLayoutTest {};

TEST_F(UiLayoutTreeTest, ObjectScalesScaleAroundThePivotAndCarryToChildren) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    build([&] {
        GameObject& c = canvas();
        RectTransform& p =
            element(c, "parent", Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, Vec2{200, 200}, Vec2{0.0f});
        // Different factors per axis, so that mixing up x and y would show.
        p.transform().set_local_scale(Vec3{2.0f, 0.5f, 1.0f});
        parent = &p.game_object();
        child = &element(*parent, "child", Vec2{1.0f}, Vec2{1.0f}, Vec2{1.0f}, Vec2{50, 50}, Vec2{0.0f})
                     .game_object();
    });
    // 540 × 960 is half the reference: 200 units are 100 pixels before the object's own scale.
    expect_rect(rect_of(*parent), Vec2{270 - 100, 480 - 25}, Vec2{270 + 100, 480 + 25});
    // The child sits in the parent's upper corner at (370, 505) and inherits its scale: 50 units
    // are 25 pixels, times 2 and 0.5 gives 50 × 12.5.
    expect_rect(rect_of(*child), Vec2{370 - 50, 505 - 12.5f}, Vec2{370, 505});
}

TEST_F(UiLayoutTreeTest, InactiveBranchesAndObjectsOutsideACanvasAreNotLaidOut) {
    GameObject* hidden_child = nullptr;
    GameObject* loose = nullptr;
    GameObject* plain_child = nullptr;
    build([&] {
        GameObject& c = canvas();
        RectTransform& panel =
            element(c, "panel", Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, Vec2{200, 200}, Vec2{0.0f});
        hidden_child = &element(panel.game_object(), "hidden", Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f},
                                Vec2{10, 10}, Vec2{0.0f})
                            .game_object();
        // Only the panel is switched off. The child stays active itself and is left out because of
        // its parent.
        panel.game_object().set_active(false);
        loose = &engine.create_object("loose");
        loose->add_component<RectTransform>();
        // A child without a rect transform ends its branch.
        GameObject& plain = engine.create_object("plain", &c);
        plain_child =
            &element(plain, "under_plain", Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, Vec2{10, 10}, Vec2{0.0f})
                 .game_object();
    });
    EXPECT_FALSE(ui_screen_rect(engine, *hidden_child));
    EXPECT_FALSE(ui_screen_rect(engine, *loose));
    EXPECT_FALSE(ui_screen_rect(engine, *plain_child));
    hidden_child->transform().parent()->set_active(true);
    // Visible again straight away, with no frame run in between.
    EXPECT_TRUE(ui_screen_rect(engine, *hidden_child));
}

TEST_F(UiLayoutTreeTest, CanvasesDrawBySortOrderThenCreationOrder) {
    build([&] {
        // Created first but given the highest order, so it must come last. The other two share the
        // default order and keep the order in which they were made.
        GameObject& top = canvas();
        top.set_name("top");
        top.get_component<Canvas>()->sort_order = 10;
        GameObject& first = canvas();
        first.set_name("first");
        GameObject& second = canvas();
        second.set_name("second");
    });
    std::vector<std::string> names;
    // A canvas is listed as an element itself, so canvases without children are enough to show the
    // order.
    for (const UiElement& e : collect_ui_elements(engine)) {
        names.push_back(e.object->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "top"}));
}

// The canvases are kept as they are enabled and disabled rather than searched for each frame:
// one enabled again goes back to its creation place, and a disabled one, one on an inactive
// object and a destroyed one are left out until they come back.
TEST_F(UiLayoutTreeTest, TheCanvasListFollowsEnablingActivatingAndDestroying) {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    GameObject* third = nullptr;
    build([&] {
        first = &canvas();
        first->set_name("first");
        second = &canvas();
        second->set_name("second");
        third = &canvas();
        third->set_name("third");
    });
    auto names = [&] {
        std::vector<std::string> out;
        for (const UiElement& e : collect_ui_elements(engine)) {
            out.push_back(e.object->name());
        }
        return out;
    };
    using Names = std::vector<std::string>;
    // Two ways to drop out of the list: the component is disabled on one, the whole object is
    // inactive on the other.
    first->get_component<Canvas>()->set_enabled(false);
    second->set_active(false);
    EXPECT_EQ(names(), (Names{"third"}));
    first->get_component<Canvas>()->set_enabled(true);
    second->set_active(true);
    EXPECT_EQ(names(), (Names{"first", "second", "third"}));
    // Gone from the list at once, and still gone after the frame that follows.
    engine.destroy(*second);
    EXPECT_EQ(names(), (Names{"first", "third"}));
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(names(), (Names{"first", "third"}));
    // A canvas under another canvas is part of that one's tree, not a root of its own.
    GameObject& nested = engine.create_object("nested", third);
    nested.add_component<Canvas>();
    // Needed for the object to be laid out at all, since a child without a rect transform ends its
    // branch.
    nested.add_component<RectTransform>();
    // Listed once, right after its parent. Were it also a root of its own, its name would appear a
    // second time.
    EXPECT_EQ(names(), (Names{"first", "third", "nested"}));
}

TEST_F(UiLayoutTreeTest, MovingTheAnchoredPositionMovesTheLocalPositionAndTheRect) {
    RectTransform* rt = nullptr;
    build([&] {
        rt = &element(canvas(), "e", Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{100, 100}, Vec2{0.0f});
    });
    rt->set_anchored_position(Vec2{660, 40});
    // With anchor and pivot at the canvas corner, the local position equals the anchored one. It
    // stays in reference units, while the rectangle below is in pixels: 660 * 0.5 = 330, and 100
    // units of width make 50.
    EXPECT_FLOAT_EQ(rt->transform().local_position().x, 660.0f);
    EXPECT_FLOAT_EQ(rt->transform().local_position().y, 40.0f);
    expect_rect(rect_of(rt->game_object()), Vec2{330, 20}, Vec2{380, 70});
}

}  // namespace
}  // namespace pp
