#include "gl_fixture.h"

namespace pp {
namespace {

using test::GlSceneTest;

TEST_F(GlSceneTest, DrawsAFlatShadedSceneWithGlassInFront) {
    add_camera({0, 3, -8}, {0, 1, 0});
    GameObject& sun = engine->create_object("sun");
    sun.transform().set_euler_angles({50, 30, 0});
    sun.add_component<Light>();
    add_mesh("ground", Mesh::plane(30, 30), {0.45f, 0.75f, 0.4f, 1}, {0, 0, 0});
    add_mesh("box", Mesh::unit_box(), {0.9f, 0.2f, 0.2f, 1}, {-1.5f, 0.5f, 0});
    add_mesh("ball", Mesh::unit_sphere(), {0.2f, 0.4f, 0.95f, 1}, {1.5f, 0.5f, 0});
    add_mesh("glass", Mesh::glass_panel(2, 2), {0.7f, 0.9f, 1.0f, 0.4f}, {0, 1, -2}, BlendMode::Transparent)
        .transform()
        .set_euler_angles({90, 0, 0});
    const RgbaImage img = draw();
    keep(img, "flat_scene");
    ASSERT_FALSE(img.empty());
}

}  // namespace
}  // namespace pp

#include "engine/anim/animator.h"
#include "engine/anim/character.h"

namespace pp {
namespace {

TEST_F(GlSceneTest, LineupOfStates) {
    add_camera({0, 2.6f, -8.5f}, {0, 0.9f, 1.0f});
    GameObject& sun = engine->create_object("sun");
    sun.transform().set_euler_angles({50, 30, 0});
    sun.add_component<Light>();
    add_mesh("ground", Mesh::plane(40, 40), {0.85f, 0.78f, 0.62f, 1}, {0, 0, 0});
    const char* states[] = {"run", "idle2", "kick1", "die1", "win", "happy", "Cry", "pistol", "idle_glass"};
    int i = 0;
    for (const char* st : states) {
        GameObject& c = engine->create_object(st);
        c.transform().set_position(
            {-2.4f + 1.2f * static_cast<float>(i % 5), 0, static_cast<float>(i / 5) * 2.5f});
        c.transform().set_euler_angles({0, 180, 0});
        build_character(
            *engine, c,
            i == 7 ? CharacterLook::guard(MaskSymbol::Triangle, true) : CharacterLook::contestant(i));
        auto* a = c.get_component<Animator>();
        if (std::string(st) == "Cry") {
            a->set_bool("Cry", true);
        } else {
            a->play(st);
        }
        ++i;
    }
    for (int f = 0; f < 20; ++f) {
        engine->frame(1.0 / 60.0);
    }
    const RgbaImage img = draw();
    keep(img, "lineup");
    ASSERT_FALSE(img.empty());
}

}  // namespace
}  // namespace pp

namespace pp {
namespace {

TEST_F(GlSceneTest, CloseUp) {
    add_camera({0, 1.5f, -3.0f}, {0, 1.1f, 0});
    GameObject& sun = engine->create_object("sun");
    sun.transform().set_euler_angles({50, 30, 0});
    sun.add_component<Light>();
    add_mesh("ground", Mesh::plane(40, 40), {0.85f, 0.78f, 0.62f, 1}, {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        GameObject& c = engine->create_object("c");
        c.transform().set_position({-0.9f + 0.9f * i, 0, 0});
        c.transform().set_euler_angles({0, 180.0f + 30.0f * (i - 1), 0});
        build_character(
            *engine, c,
            i == 1 ? CharacterLook::guard(MaskSymbol::Square, true) : CharacterLook::contestant(i + 20));
        c.get_component<Animator>()->play(i == 0 ? "idle3" : (i == 1 ? "pistol" : "kick1"));
    }
    for (int f = 0; f < 16; ++f) {
        engine->frame(1.0 / 60.0);
    }
    keep(draw(), "closeup");
}

}  // namespace
}  // namespace pp
