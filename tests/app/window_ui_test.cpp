#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/screenshot.h"
#include "engine/input/joystick.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/render/ui/ui_solid_region.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/run_game.h"

namespace pp {
namespace {

bool has_display() {
    return testing::own_display() || std::getenv("WAYLAND_DISPLAY");
}

struct Rgb {
    int r, g, b;
};

// Draws user-interface trees in a real window with the real renderer and reads the picture back.
class WindowUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions wo;
        wo.vsync = false;
        // Without a display the picture is drawn off screen; with one (CI's Xvfb) it must open.
        wo.allow_offscreen = true;
        std::string error;
        window = Window::open(wo, error);
        if (!window && !has_display()) {
            GTEST_SKIP() << "no display and no off-screen GL: " << error;
        }
        ASSERT_TRUE(window) << error;
        EngineOptions eo;
        eo.seed = 1;
        eo.headless = false;
        engine = std::make_unique<Engine>(std::move(eo));
        engine->set_screen_size(window->drawable_size());
        engine->system<UiRenderer>();
        ASSERT_EQ(window->drawable_size(), (Vec2{540, 960})) << "the tests lay out for a 540 × 960 drawable";
    }
    void TearDown() override {
        engine.reset();  // its GL objects go while the window's context exists
        window.reset();
    }
    Picture draw(const char* name) {
        window->begin_frame(Color{0.0f, 0.0f, 0.0f, 1.0f});
        engine->render();
        Picture pic;
        pic.rgba = window->read_pixels(pic.width, pic.height);
        if (const char* keep = std::getenv("PP_KEEP_SCREENSHOTS")) {
            std::string error;
            EXPECT_TRUE(
                write_png((std::filesystem::path(keep) / (std::string(name) + ".png")).string(), pic, error))
                << error;
        }
        window->present();
        return pic;
    }
    // The colour at (x, y) in pixels from the bottom left, as the engine counts.
    static Rgb at(const Picture& pic, int x, int y) {
        const std::uint8_t* p = pic.at(x, pic.height - 1 - y);
        return Rgb{p[0], p[1], p[2]};
    }
    static bool near(const Rgb& c, Rgb want, int tolerance = 6) {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
               std::abs(c.b - want.b) <= tolerance;
    }
    GameObject& element(GameObject& parent, const char* name, Vec2 amin, Vec2 amax, Vec2 size) {
        GameObject& g = engine->create_object(name, &parent);
        auto& rt = g.add_component<RectTransform>();
        rt.anchor_min = amin;
        rt.anchor_max = amax;
        rt.size_delta = size;
        return g;
    }
    Image& image(GameObject& parent, const char* name, Vec2 amin, Vec2 amax, Vec2 size, Color c) {
        Image& img = element(parent, name, amin, amax, size).add_component<Image>();
        img.color = c;
        return img;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
};

TEST_F(WindowUiTest, PanelsFillsAndLabelsAppearWhereTheirRectanglesSay) {
    GameObject* panel = nullptr;
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    // Stretched over x 10 % to 50 % and y 60 % to 90 % of the window: 54..270 × 576..864 pixels.
    panel = &image(c, "winpanel", Vec2{0.1f, 0.6f}, Vec2{0.5f, 0.9f}, Vec2{0.0f}, Color{1, 0, 0, 1})
                 .game_object();
    // A bar 300 × 50 pixels around (270, 288), half filled from the left.
    Image& bar = image(c, "health", Vec2{0.5f, 0.3f}, Vec2{0.5f, 0.3f}, Vec2{600, 100}, Color{0, 1, 0, 1});
    bar.fill_method = FillMethod::Horizontal;
    bar.set_fill_amount(0.5f);
    // A disc 200 pixels across around (405, 720), a quarter swept clockwise from the top.
    Image& dial = image(c, "dial", Vec2{0.75f}, Vec2{0.75f}, Vec2{400, 400}, Color{0, 0, 1, 1});
    dial.ellipse = true;
    dial.fill_method = FillMethod::Radial360;
    dial.set_fill_amount(0.25f);
    // A white label in a 400 × 100 pixel box around (270, 96).
    Text& label =
        element(c, "LevelText", Vec2{0.5f, 0.1f}, Vec2{0.5f, 0.1f}, Vec2{800, 200}).add_component<Text>();
    label.text = "HELLO";
    label.font_size = 120;
    engine->end_batch();

    const Picture pic = draw("ui_panels");
    ASSERT_EQ(pic.width, 540);
    const Rgb black{0, 0, 0};
    EXPECT_TRUE(near(at(pic, 160, 720), {255, 0, 0}));
    EXPECT_TRUE(near(at(pic, 56, 578), {255, 0, 0})) << "just inside the panel's corner";
    EXPECT_TRUE(near(at(pic, 51, 720), black)) << "just left of the panel";
    EXPECT_TRUE(near(at(pic, 160, 867), black)) << "just above the panel";
    EXPECT_TRUE(near(at(pic, 273, 720), black)) << "just right of the panel";

    EXPECT_TRUE(near(at(pic, 195, 288), {0, 255, 0})) << "the filled half";
    EXPECT_TRUE(near(at(pic, 345, 288), black)) << "the empty half";
    EXPECT_TRUE(near(at(pic, 115, 288), black)) << "left of the bar";

    EXPECT_TRUE(near(at(pic, 445, 760), {0, 0, 255})) << "the swept quarter (top right)";
    EXPECT_TRUE(near(at(pic, 365, 760), black)) << "top left is not swept yet";
    EXPECT_TRUE(near(at(pic, 445, 680), black)) << "bottom right is not swept yet";
    EXPECT_TRUE(near(at(pic, 405 + 90, 720 + 90), black)) << "outside the disc";

    int lit_inside = 0;
    int lit_outside = 0;
    for (int y = 20; y < 180; ++y) {
        for (int x = 0; x < 540; ++x) {
            const bool lit = at(pic, x, y).r > 128;
            const bool inside = x >= 70 && x < 470 && y >= 46 && y < 146;
            (inside ? lit_inside : lit_outside) += lit;
        }
    }
    EXPECT_GT(lit_inside, 1500) << "the label's glyphs";
    EXPECT_EQ(lit_outside, 0) << "nothing of the label outside its box";

    panel->set_active(false);
    const Picture hidden = draw("ui_panels_hidden");
    EXPECT_TRUE(near(at(hidden, 160, 720), black)) << "a hidden panel is not drawn";
}

// Each kind of quad has a program of its own: a ring (an outlined ellipse), a gauge filled from
// the bottom and an outlined rounded box between two plain ones each draw their own shape, and
// the quads keep their order across the changes of program.
TEST_F(WindowUiTest, RingsGaugesAndOutlinesDrawTheirShapesInOrder) {
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    // A ring 200 pixels across around (135, 720), 20 pixels thick.
    Image& ring = image(c, "ring", Vec2{0.25f, 0.75f}, Vec2{0.25f, 0.75f}, Vec2{400, 400}, Color{1, 0, 0, 1});
    ring.ellipse = true;
    ring.outline_width = 40.0f;
    // A gauge 100 × 200 pixels around (405, 720), a quarter full from the bottom.
    Image& gauge =
        image(c, "gauge", Vec2{0.75f, 0.75f}, Vec2{0.75f, 0.75f}, Vec2{200, 400}, Color{0, 1, 0, 1});
    gauge.fill_method = FillMethod::Vertical;
    gauge.set_fill_amount(0.25f);
    // A blue box 300 × 100 pixels around (270, 288), a white rounded border 10 pixels wide over
    // it, and a red square 20 pixels across over both.
    image(c, "box", Vec2{0.5f, 0.3f}, Vec2{0.5f, 0.3f}, Vec2{600, 200}, Color{0, 0, 1, 1});
    Image& border = image(c, "border", Vec2{0.5f, 0.3f}, Vec2{0.5f, 0.3f}, Vec2{600, 200}, Color{1, 1, 1, 1});
    border.corner_radius = 40.0f;
    border.outline_width = 20.0f;
    image(c, "square", Vec2{0.5f, 0.3f}, Vec2{0.5f, 0.3f}, Vec2{40, 40}, Color{1, 0, 0, 1});
    engine->end_batch();

    const Picture pic = draw("ui_kinds");
    const Rgb black{0, 0, 0};
    const struct {
        int x;
        int y;
        Rgb want;
        const char* what;
    } cases[] = {
        {225, 720, {255, 0, 0}, "in the ring"},
        {135, 720, black, "the ring's middle shows through"},
        {245, 720, black, "outside the ring"},
        {405, 640, {0, 255, 0}, "the gauge's filled bottom"},
        {405, 760, black, "the gauge's empty top"},
        {270, 288, {255, 0, 0}, "the square over the box and the border"},
        {200, 288, {0, 0, 255}, "the box inside its border"},
        {123, 288, {255, 255, 255}, "the border over the box's edge"},
        {270, 342, black, "above the box"},
    };
    for (const auto& k : cases) {
        const Rgb got = at(pic, k.x, k.y);
        EXPECT_TRUE(near(got, k.want)) << k.what << " at (" << k.x << ", " << k.y << "): " << int{got.r}
                                       << ' ' << int{got.g} << ' ' << int{got.b};
    }
}

TEST_F(WindowUiTest, PressedButtonsAreDarkerAndSticksShowTheirKnob) {
    Button* pressed = nullptr;
    Joystick* stick = nullptr;
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    image(c, "up", Vec2{0.25f, 0.8f}, Vec2{0.25f, 0.8f}, Vec2{300, 150}, Color{1, 1, 1, 1})
        .game_object()
        .add_component<Button>();
    Image& down = image(c, "down", Vec2{0.75f, 0.8f}, Vec2{0.75f, 0.8f}, Vec2{300, 150}, Color{1, 1, 1, 1});
    pressed = &down.game_object().add_component<Button>();
    // 200 pixels across around (270, 300).
    stick = &element(c, "joystick", Vec2{0.5f, 0.3125f}, Vec2{0.5f, 0.3125f}, Vec2{400, 400})
                 .add_component<Joystick>();
    stick->base_color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    stick->knob_color = Color{1, 1, 0, 1};
    stick->knob_size = 0.3f;
    engine->end_batch();
    pressed->set_pressed_look(true);
    stick->set_drag_value(Vec2{1.0f, 0.0f});

    const Picture pic = draw("ui_buttons");
    EXPECT_TRUE(near(at(pic, 135, 768), {255, 255, 255}));
    const Rgb dark = at(pic, 405, 768);
    EXPECT_LT(dark.r, 220);
    EXPECT_GT(dark.r, 100);
    EXPECT_TRUE(near(at(pic, 270 + 100 - 10, 300), {255, 255, 0}))
        << "the knob sits on the rim at full right";
    EXPECT_TRUE(near(at(pic, 270, 300), {128, 128, 128}, 8)) << "the base shows at the centre";
    EXPECT_TRUE(near(at(pic, 270 + 95, 300 + 95), {0, 0, 0})) << "the base is round";
}

TEST_F(WindowUiTest, TheInterfaceDrawsOverTheWorldWithBlending) {
    engine->begin_batch();
    GameObject& cam = engine->create_object("Main Camera");
    cam.set_tag("MainCamera");
    Camera& camera = cam.add_component<Camera>();
    camera.background = Color{0, 0, 1, 1};
    // A lamp-coloured box straight ahead, filling the middle of the picture.
    GameObject& box = engine->create_object("box");
    box.transform().set_position(Vec3{0, 0, 5});
    auto material = Material::create(Color{0, 1, 0, 1});
    material->emission = 1.0f;
    material->receive_fog = false;
    box.add_component<MeshRenderer>(Mesh::box(Vec3{2, 2, 0.5f}), material);
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    // Half-transparent red over the left quarter; opaque white over the box's middle.
    image(c, "shade", Vec2{0.0f}, Vec2{0.25f, 1.0f}, Vec2{0.0f}, Color{1, 0, 0, 0.5f});
    image(c, "panel", Vec2{0.5f}, Vec2{0.5f}, Vec2{100, 100}, Color{1, 1, 1, 1});
    engine->end_batch();

    const Picture pic = draw("ui_over_world");
    EXPECT_TRUE(near(at(pic, 500, 900), {0, 0, 255})) << "the camera's background";
    EXPECT_TRUE(near(at(pic, 270 + 60, 480), {0, 255, 0}, 12)) << "the box";
    EXPECT_TRUE(near(at(pic, 270, 480), {255, 255, 255})) << "the panel over the box, whatever its depth";
    EXPECT_TRUE(near(at(pic, 60, 900), {128, 0, 128}, 8)) << "half red over the blue background";
}

TEST_F(WindowUiTest, AnOutlinedLabelReadsOverALightBackground) {
    Text* label = nullptr;
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    image(c, "sky", Vec2{0.0f}, Vec2{1.0f}, Vec2{0.0f}, Color{1, 1, 1, 1});
    label = &element(c, "timershow", Vec2{0.5f}, Vec2{0.5f}, Vec2{600, 300}).add_component<Text>();
    label->text = "64";
    label->font_size = 200;
    label->bold = true;
    engine->end_batch();
    auto dark_pixels = [&](const Picture& pic) {
        int n = 0;
        for (int y = 405; y < 555; ++y) {
            for (int x = 120; x < 420; ++x) {
                n += at(pic, x, y).r < 80;
            }
        }
        return n;
    };
    EXPECT_EQ(dark_pixels(draw("ui_label_plain")), 0) << "white on white";
    label->outline_width = 8.0f;
    EXPECT_GT(dark_pixels(draw("ui_label_outlined")), 500) << "the outline rings the glyphs";
}

// Pixels where two pictures differ by more than one step in any channel.
int differing_pixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            n += std::abs(p[0] - q[0]) > 1 || std::abs(p[1] - q[1]) > 1 || std::abs(p[2] - q[2]) > 1;
        }
    }
    return n;
}

// Quads of one kind are drawn together and moved ahead of what they do not overlap, labels read
// from one shared texture: the picture is the one of drawing every piece by itself in order.
// Labels under and over panels, a panel between two labels of the same kind, outlines, rings,
// fills and half-transparent shapes over each other.
TEST_F(WindowUiTest, BatchedDrawsGiveThePictureOfOnePieceAtATime) {
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    image(c, "background", Vec2{0.0f}, Vec2{1.0f}, Vec2{0.0f}, Color{0.1f, 0.3f, 0.3f, 1});
    for (int i = 0; i < 6; ++i) {
        const float y = 0.12f + 0.14f * static_cast<float>(i);
        Image& button = image(c, ("button" + std::to_string(i)).c_str(), Vec2{0.3f, y}, Vec2{0.3f, y},
                              Vec2{420, 150}, Color{0.25f, 0.25f, 0.3f, 1});
        button.corner_radius = 30.0f;
        Text& label = element(button.game_object(), "label", Vec2{0.5f}, Vec2{0.5f}, Vec2{420, 150})
                          .add_component<Text>();
        label.text = "Button " + std::to_string(i);
        label.font_size = 56;
        label.outline_width = i % 2 ? 4.0f : 0.0f;
        Image& badge = image(c, ("badge" + std::to_string(i)).c_str(), Vec2{0.75f, y}, Vec2{0.75f, y},
                             Vec2{160, 160}, Color{0.9f, 0.3f, 0.4f, 0.7f});
        badge.ellipse = true;
        badge.outline_width = i % 3 == 0 ? 16.0f : 0.0f;
        if (i % 2 == 0) {
            badge.fill_method = i == 2 ? FillMethod::Radial360 : FillMethod::Vertical;
            badge.set_fill_amount(0.6f);
        }
    }
    // A label, a half-transparent panel over it and a second label over the panel.
    Text& under =
        element(c, "under", Vec2{0.5f, 0.93f}, Vec2{0.5f, 0.93f}, Vec2{900, 120}).add_component<Text>();
    under.text = "Under the panel";
    under.font_size = 70;
    under.color = Color{1, 1, 0, 1};
    image(c, "cover", Vec2{0.5f, 0.93f}, Vec2{0.5f, 0.93f}, Vec2{700, 90}, Color{0.2f, 0.2f, 1, 0.6f});
    Text& over =
        element(c, "over", Vec2{0.5f, 0.93f}, Vec2{0.5f, 0.93f}, Vec2{900, 120}).add_component<Text>();
    over.text = "over it";
    over.font_size = 40;
    over.bold = true;
    // A bar across the badges' column, under a label that spills over it.
    Image& bar = image(c, "bar", Vec2{0.75f, 0.5f}, Vec2{0.75f, 0.5f}, Vec2{240, 900}, Color{0, 1, 0, 0.5f});
    bar.fill_method = FillMethod::Horizontal;
    bar.set_fill_amount(0.7f);
    Text& side =
        element(c, "side", Vec2{0.75f, 0.5f}, Vec2{0.75f, 0.5f}, Vec2{200, 400}).add_component<Text>();
    side.text = "A label that wraps over the bar";
    side.font_size = 44;
    engine->end_batch();

    auto& ui = engine->system<UiRenderer>();
    const Picture batched = draw("ui_batched");
    const UiRenderStats fast = ui.stats();
    ui.set_batching(false);
    const Picture one_by_one = draw("ui_unbatched");
    const UiRenderStats slow = ui.stats();
    ASSERT_EQ(batched.width, one_by_one.width);
    EXPECT_EQ(differing_pixels(batched, one_by_one), 0);
    EXPECT_GT(slow.draw_calls, 40u) << "one draw per piece";
    EXPECT_LT(fast.draw_calls * 3, slow.draw_calls);
    EXPECT_GT(slow.own_textures, 0u);
    EXPECT_EQ(fast.own_textures, 0u);
    // And back: the shared texture is filled again.
    ui.set_batching(true);
    EXPECT_EQ(differing_pixels(draw("ui_batched_again"), one_by_one), 0);
    EXPECT_EQ(ui.stats().draw_calls, fast.draw_calls);
}

// A label's picture is made once and kept: a still frame makes and sends nothing; a new colour
// only recolours it; new text or a new size makes a new picture, and each shows as it should.
TEST_F(WindowUiTest, ALabelsPictureIsMadeAgainOnlyWhenItsTextOrSizeChanges) {
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    Text& label = element(c, "timershow", Vec2{0.5f}, Vec2{0.5f}, Vec2{800, 400}).add_component<Text>();
    label.text = "64";
    label.font_size = 200;
    engine->end_batch();
    auto& ui = engine->system<UiRenderer>();
    // Lit pixels (any channel over 128) and how many of them are red.
    struct Lit {
        int all = 0;
        int red = 0;
    };
    auto lit = [&](const Picture& pic) {
        Lit n;
        for (int y = 280; y < 680; ++y) {
            for (int x = 70; x < 470; ++x) {
                const Rgb p = at(pic, x, y);
                n.all += p.r > 128 || p.g > 128 || p.b > 128;
                n.red += p.r > 128 && p.g < 64 && p.b < 64;
            }
        }
        return n;
    };

    const Picture first = draw("label_first");
    EXPECT_EQ(ui.stats().rasterised, 1u);
    EXPECT_EQ(ui.stats().texture_uploads, 1u);
    EXPECT_GT(ui.stats().vertex_bytes_uploaded, 0u);
    const Lit white = lit(first);
    ASSERT_GT(white.all, 1000);
    EXPECT_EQ(white.red, 0);

    const Picture still = draw("label_still");
    EXPECT_EQ(ui.stats().rasterised, 0u);
    EXPECT_EQ(ui.stats().texture_uploads, 0u);
    EXPECT_EQ(ui.stats().vertex_bytes_uploaded, 0u) << "a still interface sends no vertices";
    EXPECT_EQ(differing_pixels(first, still), 0);

    label.color = Color{1, 0, 0, 1};
    const Lit red = lit(draw("label_red"));
    EXPECT_EQ(ui.stats().rasterised, 0u) << "a colour is not a new picture";
    EXPECT_GT(ui.stats().vertex_bytes_uploaded, 0u);
    EXPECT_EQ(red.red, red.all);
    EXPECT_NEAR(red.all, white.all, white.all / 20);

    label.color = Color{1, 1, 1, 1};
    label.text = "63";
    const Picture other = draw("label_63");
    EXPECT_EQ(ui.stats().rasterised, 1u);
    EXPECT_EQ(ui.stats().texture_uploads, 1u);
    EXPECT_GT(differing_pixels(first, other), 200);

    label.font_size = 120;
    const Lit smaller = lit(draw("label_63_small"));
    EXPECT_EQ(ui.stats().rasterised, 1u);
    EXPECT_LT(smaller.all * 2, white.all);

    label.text = "64";
    label.font_size = 200;
    EXPECT_EQ(differing_pixels(first, draw("label_back")), 0);
    EXPECT_EQ(ui.stats().rasterised, 0u) << "the first picture is still kept";
}

// More label pictures than the shared texture holds: those that do not fit get textures of their
// own, and once the labels settle they are packed into the shared one again; every frame shows
// what drawing each label from its own texture shows.
TEST_F(WindowUiTest, LabelsBeyondTheSharedTexturesRoomStillDrawAsTheyShould) {
    std::vector<Text*> labels;
    engine->begin_batch();
    GameObject& c = engine->create_object("canvas");
    c.add_component<Canvas>();
    for (int i = 0; i < 24; ++i) {
        const Vec2 anchor{0.2f + 0.3f * static_cast<float>(i % 3), 0.06f + 0.12f * static_cast<float>(i / 3)};
        Text& t = element(c, ("label" + std::to_string(i)).c_str(), anchor, anchor, Vec2{300, 200})
                      .add_component<Text>();
        t.font_size = 260;
        t.color = Color{0.2f + 0.1f * static_cast<float>(i % 8), 1, 1, 0.8f};
        labels.push_back(&t);
    }
    engine->end_batch();
    auto& ui = engine->system<UiRenderer>();
    auto show = [&](int set) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i]->text = "W" + std::to_string(set * 100 + static_cast<int>(i));
        }
    };
    int overflow_set = -1;
    Picture overflowed;
    for (int set = 0; set < 8 && overflow_set < 0; ++set) {
        show(set);
        const Picture pic = draw("labels_many");
        if (ui.stats().own_textures > 0) {
            overflow_set = set;
            overflowed = pic;
        }
    }
    ASSERT_GE(overflow_set, 0) << "the labels never filled the shared texture";
    // The same labels for a while: they are packed together again.
    for (int i = 0; i < 70; ++i) {
        draw("labels_settled");
    }
    EXPECT_EQ(ui.stats().own_textures, 0u);
    const Picture settled = draw("labels_settled");

    ui.set_batching(false);
    EXPECT_EQ(differing_pixels(settled, draw("labels_settled_one_by_one")), 0);
    show(overflow_set);
    EXPECT_EQ(differing_pixels(overflowed, draw("labels_overflowed_one_by_one")), 0);
}

TEST(WindowRunner, AScreenshotRunWritesThePictureOfTheSceneAtTheGivenSecond) {
    testing::TempDir dir;
    const std::string png = (dir.path() / "boot.png").string();
    const auto r = testing::run_game(
        {"--scene", "0", "--data", dir.str(), "--screenshot", png, "--at", "0.5", "--size", "360x640"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture pic;
    std::string error;
    ASSERT_TRUE(read_png(png, pic, error)) << error;
    EXPECT_EQ(pic.width, 360);
    EXPECT_EQ(pic.height, 640);
    // Whatever the scene shows, a drawn frame is not one flat colour.
    bool varied = false;
    for (int y = 0; y < pic.height && !varied; y += 4) {
        for (int x = 0; x < pic.width && !varied; x += 4) {
            varied = std::memcmp(pic.at(x, y), pic.at(0, 0), 3) != 0;
        }
    }
    EXPECT_TRUE(varied);
}

// Runs the game with no display at all (SDL then only has its off-screen driver).
testing::GameRun run_without_display(const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = std::getenv(name)) {
            saved.emplace_back(name, v);
            unsetenv(name);
        }
    }
    auto r = testing::run_game(args);
    for (const auto& [name, value] : saved) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    return r;
}

TEST(WindowRunner, WithoutADisplayPlayIsRefusedWithAClearLineButPicturesAreStillTaken) {
    testing::TempDir dir;
    const auto play = run_without_display({"--scene", "0", "--data", dir.str(), "--seconds", "1"});
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.err.find("no display to open a window on (run with --headless"), std::string::npos)
        << play.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.sqlite3"))
        << "nothing is stored by a run that never started";

    const std::string png = (dir.path() / "offscreen.png").string();
    const auto shot =
        run_without_display({"--scene", "0", "--data", dir.str(), "--screenshot", png, "--at", "0"});
    if (shot.status != 0) {
        GTEST_SKIP() << "no off-screen GL here: " << shot.err;
    }
    Picture pic;
    std::string error;
    EXPECT_TRUE(read_png(png, pic, error)) << error;
    EXPECT_EQ(pic.width, 540);
}

// A tilted red box (slanted edges show how the world was scaled) under a blue panel, drawn with
// the world at `scale` of the screen's size.
class WorldScaleTest : public WindowUiTest {
  protected:
    void SetUp() override {
        WindowUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        engine->begin_batch();
        GameObject& cam = engine->create_object("Main Camera");
        cam.set_tag("MainCamera");
        cam.transform().set_position({0, 0, -10});
        cam.transform().look_at({0, 0, 0});
        cam.add_component<Camera>().background = Color{0, 0, 0, 1};
        GameObject& box = engine->create_object("box");
        box.transform().set_euler_angles({0, 0, 30});
        box.transform().set_local_scale({3, 3, 1});
        MaterialPtr red = Material::create(Color{1, 0, 0, 1});
        red->emission = 1.0f;
        red->receive_fog = false;
        box.add_component<MeshRenderer>(Mesh::unit_box(), red);
        GameObject& c = engine->create_object("canvas");
        c.add_component<Canvas>();
        // 324..486 × 96..288 pixels from the bottom left, over the box's corner.
        image(c, "panel", Vec2{0.6f, 0.1f}, Vec2{0.9f, 0.3f}, Vec2{0.0f}, Color{0, 0, 1, 1});
        engine->end_batch();
        engine->frame(1.0 / 60.0);
    }
    Picture draw_at(float scale, const char* name) {
        engine->system<RenderSystem>().set_world_scale(scale);
        return draw(name);
    }
    // Share of pixels that differ by more than a few levels.
    static double changed_share(const Picture& a, const Picture& b) {
        int changed = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                changed += near(at(a, x, y), at(b, x, y), 4) ? 0 : 1;
            }
        }
        return static_cast<double>(changed) / static_cast<double>(a.width * a.height);
    }
};

TEST_F(WorldScaleTest, TheWorldDrawnSmallFillsTheScreenWhileTheInterfaceStaysSharp) {
    const Picture full = draw_at(1.0f, "world_full");
    const Picture half = draw_at(0.5f, "world_half");
    ASSERT_EQ(half.width, full.width);
    ASSERT_EQ(half.height, full.height);
    // Same picture in the large: the box's middle is red and the corners black in both.
    EXPECT_TRUE(near(at(half, 270, 480), {255, 0, 0}));
    EXPECT_TRUE(near(at(half, 2, 2), {0, 0, 0}));
    // Only along the slanted edges does it differ, where the small picture is scaled up.
    const double changed = changed_share(full, half);
    EXPECT_GT(changed, 0.0005) << "the world was not drawn smaller";
    EXPECT_LT(changed, 0.03);
    // The panel is the same pixel for pixel, edges included.
    int panel_pixels = 0;
    for (int y = 96; y < 288; ++y) {
        for (int x = 324; x < 486; ++x) {
            ASSERT_TRUE(near(at(half, x, y), at(full, x, y), 0)) << "at " << x << ", " << y;
            panel_pixels += near(at(half, x, y), {0, 0, 255}) ? 1 : 0;
        }
    }
    EXPECT_EQ(panel_pixels, 162 * 192);
}

// Under an opaque ring wider than the screen (a scope) the world is drawn only inside the ring's
// hole: the picture there is the world's as drawn without the ring, black around it, and a ring
// that lets the world show through leaves the world whole.
TEST_F(WorldScaleTest, UnderAnOpaqueRingOnlyItsHoleShowsTheWorldAsBefore) {
    const Picture world = draw_at(1.0f, "scope_world");
    engine->begin_batch();
    GameObject& c = engine->create_object("scope_canvas");
    c.add_component<Canvas>();
    // A hole 200 pixels across around (270, 480), black for 1000 pixels around it (the canvas
    // lays out at twice the pixels).
    Image& ring = image(c, "ring", Vec2{0.5f}, Vec2{0.5f}, Vec2{4400, 4400}, Color{0, 0, 0, 1});
    ring.ellipse = true;
    ring.outline_width = 2000.0f;
    ring.raycast_target = false;
    engine->end_batch();
    engine->frame(1.0 / 60.0);
    const Picture scoped = draw("scope_ring");

    auto& ui = engine->system<UiRenderer>();
    ASSERT_TRUE(ui.world_window().has_value());
    const UiRect w = *ui.world_window();
    EXPECT_LE(w.min.x, 270.0f - 100.0f);
    EXPECT_GE(w.min.x, 270.0f - 110.0f);
    EXPECT_LE(w.min.y, 480.0f - 100.0f);
    EXPECT_GE(w.min.y, 480.0f - 110.0f);
    EXPECT_GE(w.max.x, 270.0f + 100.0f);
    EXPECT_LE(w.max.x, 270.0f + 110.0f);
    EXPECT_GE(w.max.y, 480.0f + 100.0f);
    EXPECT_LE(w.max.y, 480.0f + 110.0f);

    int red_in_hole = 0;
    int differ_in_hole = 0;
    int lit_outside = 0;
    for (int y = 0; y < scoped.height; ++y) {
        for (int x = 0; x < scoped.width; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - 270.0f, static_cast<float>(y) + 0.5f - 480.0f);
            const Rgb p = at(scoped, x, y);
            if (d < 98.0f) {
                red_in_hole += p.r > 200;
                differ_in_hole += near(p, at(world, x, y), 0) ? 0 : 1;
            } else if (d > 102.0f) {
                lit_outside += p.r + p.g + p.b > 0;
            }
        }
    }
    EXPECT_GT(red_in_hole, 5000) << "the box shows through the hole";
    EXPECT_EQ(differ_in_hole, 0);
    EXPECT_EQ(lit_outside, 0);

    ring.color = Color{0, 0, 0, 0.9f};
    engine->frame(1.0 / 60.0);
    const Picture dimmed = draw("scope_ring_dimmed");
    EXPECT_FALSE(ui.world_window().has_value());
    EXPECT_GT(at(dimmed, 20, 20).r + at(dimmed, 270, 900).r + at(dimmed, 270, 480).r, 0)
        << "the box shows through the dim ring";
}

// A square-cornered panel on whole pixels over the whole screen hides the world, and its colour
// reaches every edge pixel exactly; with rounded corners or off the pixel grid the world is drawn.
TEST_F(WorldScaleTest, AnOpaquePanelOverTheWholeScreenHidesTheWorldToItsEdges) {
    engine->begin_batch();
    GameObject& c = engine->create_object("cover_canvas");
    c.add_component<Canvas>();
    Image& cover = image(c, "cover", Vec2{0.0f}, Vec2{1.0f}, Vec2{0.0f}, Color{0.2f, 0.6f, 0.4f, 1});
    cover.raycast_target = false;
    engine->end_batch();
    engine->frame(1.0 / 60.0);
    auto& ui = engine->system<UiRenderer>();
    const Picture covered = draw("cover_full");
    ASSERT_TRUE(ui.world_window().has_value());
    EXPECT_FALSE(UiSolidRegion::some(*ui.world_window())) << "nothing of the world shows";
    int off = 0;
    for (int y = 0; y < covered.height; ++y) {
        for (int x = 0; x < covered.width; ++x) {
            off += !near(at(covered, x, y), {51, 153, 102}, 1);
        }
    }
    EXPECT_EQ(off, 0) << "every pixel, the edges' too, is the panel's";

    cover.corner_radius = 10.0f;
    engine->frame(1.0 / 60.0);
    const Picture rounded = draw("cover_rounded");
    EXPECT_FALSE(ui.world_window().has_value());
    EXPECT_FALSE(near(at(rounded, 0, 0), {51, 153, 102}, 30)) << "the world shows in the rounded corner";
    EXPECT_TRUE(near(at(rounded, 270, 480), {51, 153, 102}, 1));

    cover.corner_radius = 0.0f;
    cover.game_object().get_component<RectTransform>()->size_delta = Vec2{-1.0f, 0.0f};
    engine->frame(1.0 / 60.0);
    draw("cover_off_grid");
    EXPECT_FALSE(ui.world_window().has_value()) << "half a pixel short of each side";
}

TEST_F(WorldScaleTest, BackAtTheFullSizeThePictureIsAsBefore) {
    const Picture before = draw_at(1.0f, "world_before");
    draw_at(0.6f, "world_small");
    const Picture after = draw_at(1.0f, "world_after");
    EXPECT_EQ(changed_share(before, after), 0.0);
}

}  // namespace
}  // namespace pp
