#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::run_game;
using testing::TempDir;

bool has_display() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int colour_distance(const std::uint8_t* p, const std::uint8_t* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

// Share of pixels that differ by more than a few levels.
double changed_share(const Picture& a, const Picture& b) {
    int changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            changed += colour_distance(a.at(x, y), b.at(x, y)) > 12 ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / static_cast<double>(a.width * a.height);
}

// A tilted red box (slanted edges show how the world was scaled) under an interface panel.
class WorldScaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions wo;
        wo.vsync = false;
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
        GameObject& canvas = engine->create_object("canvas");
        canvas.add_component<Canvas>();
        GameObject& panel = engine->create_object("panel", &canvas);
        auto& rt = panel.add_component<RectTransform>();
        // 324..486 × 96..288 pixels from the bottom left of 540 × 960, over the box's corner.
        rt.anchor_min = Vec2{0.6f, 0.1f};
        rt.anchor_max = Vec2{0.9f, 0.3f};
        rt.size_delta = Vec2{0.0f};
        panel.add_component<Image>().color = Color{0, 0, 1, 1};
        engine->end_batch();
        engine->frame(1.0 / 60.0);
    }
    void TearDown() override {
        engine.reset();
        window.reset();
    }
    Picture draw(float scale) {
        engine->system<RenderSystem>().set_world_scale(scale);
        window->begin_frame(Color{0.0f, 0.0f, 0.0f, 1.0f});
        engine->render();
        Picture pic;
        pic.rgba = window->read_pixels(pic.width, pic.height);
        window->present();
        return pic;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
};

TEST_F(WorldScaleTest, TheWorldDrawnSmallFillsTheScreenWhileTheInterfaceStaysSharp) {
    const Picture full = draw(1.0f);
    const Picture half = draw(0.5f);
    ASSERT_EQ(half.width, full.width);
    ASSERT_EQ(half.height, full.height);
    ASSERT_FALSE(full.rgba.empty());
    // Same picture in the large: the box's middle is red and the corners black in both.
    const int cx = full.width / 2;
    const int cy = full.height / 2;
    EXPECT_LE(colour_distance(half.at(cx, cy), full.at(cx, cy)), 6);
    EXPECT_GT(half.at(cx, cy)[0], 240);
    EXPECT_LE(colour_distance(half.at(2, 2), full.at(2, 2)), 6);
    // Only along the slanted edges does it differ, where the small picture is scaled up.
    const double changed = changed_share(full, half);
    EXPECT_GT(changed, 0.0005) << "the world was not drawn smaller";
    EXPECT_LT(changed, 0.03);
    // The panel is the same pixel for pixel, edges included (rows from the top here).
    int panel_pixels = 0;
    for (int y = 960 - 288; y < 960 - 96; ++y) {
        for (int x = 324; x < 486; ++x) {
            ASSERT_EQ(colour_distance(half.at(x, y), full.at(x, y)), 0) << "at " << x << ", " << y;
            panel_pixels += half.at(x, y)[2] > 240 ? 1 : 0;
        }
    }
    EXPECT_EQ(panel_pixels, 162 * 192);
}

TEST_F(WorldScaleTest, BackAtTheFullSizeThePictureIsAsBefore) {
    const Picture before = draw(1.0f);
    draw(0.6f);
    const Picture after = draw(1.0f);
    EXPECT_EQ(changed_share(before, after), 0.0);
}

struct FrameLine {
    double values[7] = {};
};

std::vector<FrameLine> read_frame_times(const std::string& path, std::string& header) {
    std::ifstream in(path);
    std::getline(in, header);
    std::vector<FrameLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        FrameLine f;
        for (double& v : f.values) {
            s >> v;
        }
        EXPECT_TRUE(s && s.eof()) << "a malformed line: " << line;
        lines.push_back(f);
    }
    return lines;
}

TEST(FrameTimes, EveryShownFrameIsRecordedWithWhereItsTimeWent) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    const std::string file = dir.str() + "/frames.txt";
    const auto r = run_game({"--scene", "0", "--seconds", "1", "--data", dir.str() + "/data", "--frame-times",
                             file, "--render-scale", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string header;
    const std::vector<FrameLine> frames = read_frame_times(file, header);
    EXPECT_EQ(header, "interval_ms update_ms draw_ms finish_ms wait_ms swap_ms world_scale");
    // A second of game time is 60 frames at the most (the first frame's time is measured, not fixed).
    ASSERT_GE(frames.size(), 5u);
    EXPECT_LE(frames.size(), 61u);
    EXPECT_EQ(frames.front().values[0], 0.0);  // nothing before the first
    for (const FrameLine& f : frames) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_GE(f.values[k], 0.0);
        }
        EXPECT_DOUBLE_EQ(f.values[6], 0.5);
    }
    // Each interval is the swap-to-swap time: at least the parts of the later frame after its start.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double* v = frames[i].values;
        EXPECT_GE(v[0] + 0.01, v[2] + v[3] + v[4] + v[5]) << "frame " << i;
    }
}

TEST(FrameTimes, AFileThatCannotBeWrittenIsAnError) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    const auto r = run_game({"--scene", "0", "--seconds", "0.2", "--data", dir.str() + "/data",
                             "--frame-times", dir.str() + "/no/such/folder/frames.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the frame times to"), std::string::npos) << r.err;
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class FrameOptions : public ::testing::TestWithParam<BadOption> {};

TEST_P(FrameOptions, AreRefusedWithAReason) {
    TempDir dir;
    std::vector<std::string> args = {"--data", dir.str()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = run_game(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, FrameOptions,
    ::testing::Values(
        BadOption{"ScaleAboveOne", {"--render-scale", "1.5"}, "--render-scale needs auto or"},
        BadOption{"ScaleTooSmall", {"--render-scale", "0.1"}, "--render-scale needs auto or"},
        BadOption{"ScaleNotANumber", {"--render-scale", "half"}, "--render-scale needs auto or"},
        BadOption{"ScaleWithoutValue", {"--render-scale"}, "needs a value"},
        BadOption{"FrameTimesHeadless", {"--headless", "--frame-times", "f.txt"}, "are for a window"},
        BadOption{"ScaleHeadless", {"--headless", "--render-scale", "auto"}, "are for a window"}),
    [](const ::testing::TestParamInfo<BadOption>& c) { return std::string(c.param.name); });

// A picture taken with the world drawn at half size is still the whole screen, and the same
// picture as at the full size but for the softer edges of the world.
TEST(FrameTimes, AScreenshotAtHalfWorldScaleIsFullSizeAndLooksTheSame) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    Picture pics[2];
    const char* scales[2] = {"1", "0.5"};
    for (int i = 0; i < 2; ++i) {
        const std::string png = dir.str() + "/shot" + std::to_string(i) + ".png";
        const auto r = run_game(
            {"--scene", "1", "--seed", "1", "--data", dir.str() + "/d" + std::to_string(i), "--size",
             "1080x1920", "--render-scale", scales[i], "--screenshot", png, "--at", "0.5", "--seconds", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string error;
        ASSERT_TRUE(read_png(png, pics[i], error)) << error;
        ASSERT_EQ(pics[i].width, 1080);
        ASSERT_EQ(pics[i].height, 1920);
    }
    const double changed = changed_share(pics[0], pics[1]);
    EXPECT_GT(changed, 0.0) << "the scale was not applied to the picture";
    EXPECT_LT(changed, 0.15);
}

}  // namespace
}  // namespace pp
