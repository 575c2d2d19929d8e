#pragma once

#include <gtest/gtest.h>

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

    static void SetUpTestSuite() {
        if (!s_gl && !s_tried) {
            s_tried = true;
            s_gl = OffscreenGl::create(k_width, k_height, &s_why).release();
        }
    }

    void SetUp() override {
        if (!s_gl) {
            GTEST_SKIP() << "no OpenGL here (" << s_why << "); run under xvfb-run";
        }
        EngineOptions o;
        o.seed = 11;
        o.headless = false;
        engine = std::make_unique<Engine>(o);
        engine->set_screen_size({static_cast<float>(k_width), static_cast<float>(k_height)});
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
        g.transform().look_at(look_at);
        g.add_component<Camera>();
        return g;
    }

    GameObject& add_mesh(const std::string& name, MeshPtr mesh, const Color& color, const Vec3& position,
                         BlendMode blend = BlendMode::Opaque) {
        GameObject& g = engine->create_object(name);
        g.transform().set_position(position);
        g.add_component<MeshRenderer>(std::move(mesh), Material::create(color, blend));
        return g;
    }

    RgbaImage draw() {
        s_gl->bind();
        engine->render();
        return s_gl->capture();
    }

    // Keeps the picture for a look when PP_TEST_PICTURES names a folder.
    static void keep(const RgbaImage& img, const std::string& name) {
        if (const char* dir = std::getenv("PP_TEST_PICTURES")) {
            std::string err;
            EXPECT_TRUE(write_png(std::filesystem::path(dir) / (name + ".png"), img, &err)) << err;
        }
    }

    // A pixel by its position from the top left.
    static Color pixel(const RgbaImage& img, int x, int y) {
        const std::uint8_t* p = img.at(x, y);
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }

    std::unique_ptr<Engine> engine;
    static inline OffscreenGl* s_gl = nullptr;
    static inline bool s_tried = false;
    static inline std::string s_why;
};

}  // namespace pp::test
