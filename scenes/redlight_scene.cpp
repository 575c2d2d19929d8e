#include "scenes/redlight_scene.h"

#include <cmath>
#include <string>

#include "engine/anim/character.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/redlight/PlayerController.h"
#include "game/redlight/aiplayer.h"
#include "game/redlight/camfollow.h"
#include "game/redlight/enemCtr.h"
#include "game/shell/gamemanager.h"
#include "scenes/level_hud.h"
#include "scenes/player_marker.h"
#include "scenes/rate_popup.h"
#include "scenes/ui_builder.h"
#include "scenes/world_box.h"

namespace pp {

namespace {

using ui_builder::Rect;

// Player 456's tracksuit, and how far (in RGB) any contestant's clothes stay from it.
constexpr Color k_player_colour{0.1f, 0.55f, 0.45f, 1.0f};
constexpr float k_colour_margin = 0.3f;

// The field runs along +z from the start line to the doll.
constexpr float k_start_z = -28.0f;
// The middle of the painted finish line, which is also the finish that counts.
constexpr float k_finish_z = 27.4f;
constexpr float k_finish_depth = 0.5f;
constexpr float k_doll_z = 36.0f;
constexpr float k_half_width = 11.0f;

void build_world(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{50.0f, -30.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 40.0f;
    env.fog_end = 160.0f;

    // Sand, with the start and finish lines painted on it.
    GameObject& ground = e.create_object("ground");
    ground.add_component<MeshRenderer>(Mesh::plane(2.0f * k_half_width + 8.0f, 130.0f),
                                       Material::create(Color{0.86f, 0.74f, 0.52f, 1.0f}));
    world_box(e, "startline", Vec3{0.0f, 0.01f, k_start_z - 2.0f}, Vec3{2.0f * k_half_width, 0.02f, 0.3f},
              Color{1, 1, 1, 1});
    world_box(e, "finishline", Vec3{0.0f, 0.01f, k_finish_z},
              Vec3{2.0f * k_half_width, 0.02f, k_finish_depth}, Color{0.85f, 0.1f, 0.15f, 1.0f});

    // The finish: touching it wins. It covers the painted line and no more, so the line a player
    // sees is the line that counts. Its body is dynamic but held in place, so that contestants'
    // kinematic bodies report touching it too.
    GameObject& finish = e.create_object("finish");
    finish.set_tag("win");
    finish.transform().set_position(Vec3{0.0f, 1.0f, k_finish_z});
    finish.add_component<BoxCollider>().set_size(Vec3{2.0f * k_half_width + 2.0f, 2.0f, k_finish_depth});
    auto& finish_body = finish.add_component<Rigidbody>();
    finish_body.set_use_gravity(false);
    finish_body.set_constraints(RigidbodyConstraints::FreezeAll);

    // The playground walls, pink and green like a picture book.
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * (k_half_width + 2.5f);
        world_box(e, side < 0 ? "wall_left" : "wall_right", Vec3{x, 4.0f, 0.0f}, Vec3{1.0f, 8.0f, 128.0f},
                  Color{0.95f, 0.62f, 0.70f, 1.0f});
        for (int k = 0; k < 9; ++k) {
            world_box(
                e, "stripe",
                Vec3{x - static_cast<float>(side) * 0.51f, 2.2f, -56.0f + 14.0f * static_cast<float>(k)},
                Vec3{0.02f, 4.4f, 7.0f}, Color{0.38f, 0.72f, 0.55f, 1.0f});
        }
        // Guards in pink at the edges of the field.
        for (int k = 0; k < 3; ++k) {
            GameObject& guard = e.create_object("guard");
            guard.transform().set_position(Vec3{static_cast<float>(side) * (k_half_width + 0.8f), 0.0f,
                                                -20.0f + 22.0f * static_cast<float>(k)});
            guard.transform().set_euler_angles(Vec3{0.0f, static_cast<float>(-side) * 90.0f, 0.0f});
            build_character(e, guard,
                            CharacterLook::guard(k == 1 ? MaskSymbol::Triangle : MaskSymbol::Circle, true));
        }
    }
    world_box(e, "back_wall", Vec3{0.0f, 4.0f, k_doll_z + 10.0f},
              Vec3{2.0f * k_half_width + 6.0f, 8.0f, 1.0f}, Color{0.95f, 0.62f, 0.70f, 1.0f});
    // The tree behind the doll.
    GameObject& trunk = e.create_object("tree");
    trunk.transform().set_position(Vec3{4.0f, 2.5f, k_doll_z + 5.0f});
    trunk.add_component<MeshRenderer>(Mesh::cylinder(0.4f, 5.0f),
                                      Material::create(Color{0.45f, 0.3f, 0.18f, 1}));
    GameObject& crown = e.create_object("tree_crown", &trunk);
    crown.transform().set_local_position(Vec3{0.0f, 3.5f, 0.0f});
    crown.add_component<MeshRenderer>(Mesh::sphere(2.6f), Material::create(Color{0.2f, 0.55f, 0.25f, 1}));
}

GameObject& build_doll_object(Engine& e) {
    GameObject& doll = e.create_object("enemCtr");
    doll.transform().set_position(Vec3{0.0f, 0.0f, k_doll_z});
    // Yaw 0: the doll faces away from the field, toward +z.
    auto& ctr = doll.add_component<enemCtr>();
    ctr.mytimer = 5.0f;
    build_doll(e, doll, 9.0f);
    return doll;
}

Prefab blood_prefab() {
    return Prefab{"bloodeefect", [](Engine& e) -> GameObject& {
                      GameObject& g = e.create_object("bloodeefect");
                      g.add_component<ParticleSystem>().settings = ParticleSettings::blood();
                      return g;
                  }};
}

// The crowd's layer. The runner's body passes through it: a contestant must neither carry the
// runner over the line nor stop it dead, and the runner must not shove anyone out of the way.
constexpr int k_crowd_layer = 8;

// A runner's body: the field is flat, so bodies move in the plane, and a collider turned into a
// trigger (shot) does not drop anyone through the sand. Contestants walk by their transform, so
// their bodies are kinematic; the player's is dynamic, with drag that stops it once it is shot.
void add_body(GameObject& g, const Vec3& size, bool kinematic) {
    auto& body = g.add_component<Rigidbody>();
    body.set_use_gravity(false);
    body.set_kinematic(kinematic);
    body.set_constraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    body.set_drag(10.0f);
    auto& collider = g.add_component<BoxCollider>();
    collider.set_size(size);
    collider.set_center(Vec3{0.0f, size.y * 0.5f, 0.0f});
    g.add_component<Outline>().set_enabled(false);
}

bool near_colour(const Color& a, const Color& b) {
    const float dr = a.r - b.r;
    const float dg = a.g - b.g;
    const float db = a.b - b.b;
    return dr * dr + dg * dg + db * db < k_colour_margin * k_colour_margin;
}

// The crowd stands in rows around the runner's place, everyone facing the finish.
void build_contestants(Engine& e, int count) {
    const int per_row = 11;
    const float spacing = 1.9f;
    int placed = 0;
    for (int slot = 0; placed < count; ++slot) {
        const int row = slot / per_row;
        const int col = slot % per_row;
        // The runner's own place, in the middle of the second row.
        if (row == 1 && col == per_row / 2) {
            continue;
        }
        const int n = placed++;
        GameObject& g = e.create_object("contestant" + std::to_string(n + 1));
        g.set_layer(k_crowd_layer);
        const float jitter_x = (static_cast<float>((n * 37) % 11) - 5.0f) * 0.07f;
        const float jitter_z = (static_cast<float>((n * 53) % 7) - 3.0f) * 0.12f;
        g.transform().set_position(
            Vec3{(static_cast<float>(col) - static_cast<float>(per_row / 2)) * spacing + jitter_x, 0.0f,
                 k_start_z + 1.6f - 1.6f * static_cast<float>(row) + jitter_z});
        add_body(g, Vec3{0.6f, 1.8f, 0.5f}, true);
        auto& ai = g.add_component<aiplayer>();
        ai.femal = n % 2 == 1;
        CharacterLook look = CharacterLook::contestant(n + 1);
        look.hair = ai.femal ? (n % 4 == 1 ? HairStyle::Ponytail : HairStyle::Long) : HairStyle::Short;
        // Nobody else wears the runner's colour.
        if (near_colour(look.top, k_player_colour)) {
            look.top = Color{0.96f, 0.96f, 0.96f, 1.0f};
        }
        if (near_colour(look.bottom, k_player_colour)) {
            look.bottom = Color{0.14f, 0.18f, 0.40f, 1.0f};
        }
        build_character(e, g, look);
    }
}

}  // namespace

void build_redlight_scene(Engine& e, const RedLightOptions& options) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    LevelHudOptions hud_options;
    hud_options.level_index = 0;
    hud_options.title = "Red light, green light";
    hud_options.t = 65.0f;
    hud_options.start = LevelStart::RedLight;
    const LevelHud hud = build_level_hud(e, hud_options);
    hud.ui->bloodeefect = blood_prefab();
    hud.ui->why_lost = [ui = Ref<UiManager>(*hud.ui)] {
        return std::string{ui && ui->t <= 0.0f ? "Out of time" : "You moved on red light"};
    };

    build_world(e);
    build_doll_object(e);

    // The runner: player 456.
    GameObject& runner = e.create_object("player");
    runner.set_tag("Player");
    runner.transform().set_position(Vec3{0.0f, 0.0f, k_start_z});
    add_body(runner, Vec3{0.6f, 1.8f, 0.5f}, false);
    runner.get_component<Rigidbody>()->set_exclude_layers(LayerMask::layer(k_crowd_layer));
    auto& pc = runner.add_component<PlayerController>();
    pc.thisRigidbody = runner.get_component<Rigidbody>();
    // The body's drag takes 1/6 of the set speed each step and stops the runner once it is shot:
    // 240 × 0.02 / 1.2 = 4 m/s at full deflection.
    pc.moveSpeed = 240.0f;
    pc.maxX = k_half_width;
    pc.maxZ = 34.0f;
    runner.get_component<Outline>()->color = Color{1.0f, 0.2f, 0.1f, 1.0f};
    CharacterLook me = CharacterLook::contestant(456);
    me.top = me.bottom = k_player_colour;
    build_character(e, runner, me);
    PlayerMarkerLook marker;
    marker.hud_canvas = hud.gameplaypanel;
    build_player_marker(e, runner, marker);

    build_contestants(e, options.contestants);

    GameObject& cam = e.create_object("camfollow");
    cam.set_tag("MainCamera");
    // At the doll's height and tipped down a little, so she stands in the upper middle of the
    // screen under the HUD's top strip all the way to the line, with the runner above the stick.
    cam.transform().set_position(Vec3{0.0f, 9.0f, k_start_z - 13.5f});
    cam.transform().set_euler_angles(Vec3{23.0f, 0.0f, 0.0f});
    cam.add_component<Camera>().field_of_view = 62.0f;
    cam.add_component<camfollow>().speed = 4.0f;

    // The joystick at the bottom of the gameplay panel (which keeps clear of the banner); it draws
    // its own base and knob.
    GameObject& stick =
        element(*hud.gameplaypanel, "joystick",
                Rect{Vec2{0.0f, 190.0f}, Vec2{340.0f, 340.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}});
    pc.joystick = stick.add_component<Joystick>();

    // Shown with the lose panel.
    GameObject& eliminated = loss_banner(hud, "Player 456 eliminated", "looseObj");
    pc.looseObj = eliminated;

    build_rate_popup(*hud.canvas, *hud.winpanel, pc);
}

}  // namespace pp
