/*
 * Gives picture tests a real renderer without a visible window. One offscreen GL target is made
 * for the whole process, and each test gets a new engine that draws into it. A test adds a camera,
 * light and meshes, steps the game with frames(), takes a picture with draw() and compares pixels
 * with the static helpers. The target is bound before an engine renders or is destroyed, because
 * GL calls need a current context.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/image.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace pp::test {

// A windowed engine drawing into an offscreen framebuffer. Skips when there is no display
// (CI runs these under xvfb-run).
class GlSceneTest : public ::testing::Test {
  protected:
    static constexpr int k_width = 360;
    static constexpr int k_height = 640;

    // Runs once for each suite, but the target is shared, so it is made the first time only. A
    // failed try is remembered as well and not repeated. The released pointer stays alive until
    // the process ends.
    static void SetUpTestSuite() {
        if (!s_gl && !s_tried) {
            s_tried = true;
            s_gl = OffscreenGl::create(k_width, k_height, &s_why).release();
        }
    }

    void SetUp() override {
        if (!s_gl) {
            // The skip leaves SetUp here, so the engine stays null and TearDown has to cope with
            // that.
            GTEST_SKIP() << "no OpenGL here (" << s_why << "); run under xvfb-run";
        }
        fresh_engine();
    }

    // Starts over with a new windowed engine (the same seed, so two runs match frame by frame).
    void fresh_engine() {
        if (engine) {
            // The old engine goes first, with the target bound, so its GL resources are freed in
            // the context that made them.
            s_gl->bind();
            engine.reset();
        }
        EngineOptions o;
        o.seed = 11;
        // A headless engine would make no renderer.
        o.headless = false;
        engine = std::make_unique<Engine>(o);
        engine->set_screen_size({static_cast<float>(k_width), static_cast<float>(k_height)});
    }

    // Moves the game on by fixed steps of 1/60 s without drawing.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->frame(1.0 / 60.0);
        }
    }

    void add_sun() {
        GameObject& sun = engine->create_object("sun");
        sun.transform().set_euler_angles({50, 30, 0});
        sun.add_component<Light>();
    }

    // Share of pixels in columns [x0, x1) whose colour differs by more than a few levels.
    static float changed_share(const RgbaImage& a, const RgbaImage& b, int x0, int x1) {
        int changed = 0;
        int total = 0;
        for (int y = 0; y < a.height; ++y) {
            // The column range is cut to the picture. Both pictures need the same size, as the
            // second is read at the first one's positions.
            for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
                const std::uint8_t* p = a.at(x, y);
                const std::uint8_t* q = b.at(x, y);
                // Bytes are widened to int before subtracting, so a negative difference doesn't
                // wrap round. Differences of 4, 4 and 4 add up to 12 and don't count; 5, 4 and 4
                // do.
                const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                changed += d > 12 ? 1 : 0;
                ++total;
            }
        }
        // An empty range gives 0 instead of a division by zero.
        return total ? static_cast<float>(changed) / static_cast<float>(total) : 0.0f;
    }

    // Pixels close to a colour.
    static int count_near(const RgbaImage& img, const Color& c, int tolerance = 40) {
        int n = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = img.at(x, y);
                // Brings the colour from 0..1 to 0..255, so 0.5 becomes 127. The tolerance covers
                // the sum of the three channels, and alpha is ignored.
                const int d = std::abs(p[0] - static_cast<int>(c.r * 255)) +
                              std::abs(p[1] - static_cast<int>(c.g * 255)) +
                              std::abs(p[2] - static_cast<int>(c.b * 255));
                n += d <= tolerance ? 1 : 0;
            }
        }
        return n;
    }

    void TearDown() override {
        if (engine && s_gl) {
            s_gl->bind();
        }
        engine.reset();
    }

    GameObject& add_camera(const Vec3& position, const Vec3& look_at) {
        GameObject& g = engine->create_object("Main Camera");
        g.set_tag("MainCamera");
        g.transform().set_position(position);
        // Comes after the position, since the direction to the target depends on where the camera
        // stands.
        g.transform().look_at(look_at);
        g.add_component<Camera>();
        return g;
    }

    // Makes a new material for each call, so changing one mesh's colour leaves the others alone.
    GameObject& add_mesh(const std::string& name, MeshPtr mesh, const Color& color, const Vec3& position,
                         BlendMode blend = BlendMode::Opaque) {
        GameObject& g = engine->create_object(name);
        g.transform().set_position(position);
        g.add_component<MeshRenderer>(std::move(mesh), Material::create(color, blend));
        return g;
    }

    // Uses the caller's material as it is, so several meshes can share one.
    GameObject& add_mesh(const std::string& name, MeshPtr mesh, MaterialPtr material, const Vec3& position) {
        GameObject& g = engine->create_object(name);
        g.transform().set_position(position);
        g.add_component<MeshRenderer>(std::move(mesh), std::move(material));
        return g;
    }

    // Draws the present state without moving the game on; call frames() first for anything that
    // needs a step.
    RgbaImage draw() {
        s_gl->bind();
        engine->render();
        return s_gl->capture();
    }

    // Keeps the picture for a look when PP_TEST_PICTURES names a folder.
    static void keep(const RgbaImage& img, const std::string& name) {
        // Does nothing when the variable is unset.
        if (const char* dir = std::getenv("PP_TEST_PICTURES")) {
            std::string err;
            EXPECT_TRUE(write_png(std::filesystem::path(dir) / (name + ".png"), img, &err)) << err;
        }
    }

    // A pixel by its position from the top left.
    static Color pixel(const RgbaImage& img, int x, int y) {
        // Alpha is set to 1 whatever the picture holds.
        const std::uint8_t* p = img.at(x, y);
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }

    // Null when the test was skipped.
    std::unique_ptr<Engine> engine;
    // Shared by all suites built on this fixture, so tests must not delete it.
    static inline OffscreenGl* s_gl = nullptr;
    static inline bool s_tried = false;
    static inline std::string s_why;
};

}  // namespace pp::test
