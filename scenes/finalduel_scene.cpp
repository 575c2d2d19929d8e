#include "scenes/finalduel_scene.h"

#include <string>

#include "engine/anim/character.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/finalduel/CameraRotateCanvas.h"
#include "game/finalduel/FillBar.h"
#include "game/finalduel/KickFeedback.h"
#include "game/finalduel/endcamfollow.h"
#include "game/finalduel/endplayerctr.h"
#include "game/finalduel/enemfight.h"
#include "game/finalduel/instantfood.h"
#include "game/shell/gamemanager.h"
#include "scenes/finalduel_scene_values.h"
#include "scenes/level_hud.h"
#include "scenes/player_marker.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using namespace finalduel;
using ui_builder::Rect;

constexpr Color k_sand{0.86f, 0.74f, 0.52f, 1.0f};
constexpr Color k_pink{0.95f, 0.62f, 0.70f, 1.0f};
constexpr Color k_green{0.38f, 0.72f, 0.55f, 1.0f};

// A flat-shaded shape at a world position, scaled to `size`.
GameObject& prop(Engine& e, const std::string& name, const MeshPtr& mesh, const Vec3& at, const Vec3& size,
                 Color color, GameObject* parent = nullptr) {
    GameObject& g = e.create_object(name, parent);
    if (parent) {
        g.transform().set_local_position(at);
    } else {
        g.transform().set_position(at);
    }
    g.transform().set_local_scale(size);
    g.add_component<MeshRenderer>(mesh, Material::create(color));
    return g;
}

void build_track(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{50.0f, -30.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 45.0f;
    env.fog_end = 150.0f;

    const float length = k_boss_z + 30.0f;
    GameObject& ground = e.create_object("ground");
    ground.transform().set_position(Vec3{k_track_x, 0.0f, length * 0.5f - 12.0f});
    ground.add_component<MeshRenderer>(Mesh::plane(2.0f * k_track_half_width + 10.0f, length),
                                       Material::create(k_sand));
    // The lane the food lies in, a shade darker than the sand around it.
    prop(e, "lane", Mesh::unit_box(), Vec3{k_track_x - 0.75f, 0.005f, k_arena_z * 0.5f},
         Vec3{endplayerctr::k_max_x - endplayerctr::k_min_x + 1.2f, 0.01f, k_arena_z + 12.0f},
         Color{0.80f, 0.66f, 0.45f, 1.0f});

    for (int side = -1; side <= 1; side += 2) {
        const float x = k_track_x + static_cast<float>(side) * (k_track_half_width + 0.5f);
        prop(e, side < 0 ? "wall_left" : "wall_right", Mesh::unit_box(),
             Vec3{x, 1.5f, k_arena_z * 0.5f - 6.0f}, Vec3{1.0f, 3.0f, k_arena_z + 10.0f}, k_pink);
        for (int k = 0; k < 8; ++k) {
            prop(e, "stripe", Mesh::unit_box(),
                 Vec3{x - static_cast<float>(side) * 0.51f, 1.2f, -4.0f + 12.0f * static_cast<float>(k)},
                 Vec3{0.02f, 2.4f, 6.0f}, k_green);
        }
    }
    // The arena: a round stage behind a gate, with a wall of the same pink behind it.
    prop(e, "stage", Mesh::unit_cylinder(), Vec3{k_track_x, 0.02f, k_boss_z - 1.0f},
         Vec3{16.0f, 0.04f, 16.0f}, Color{0.93f, 0.88f, 0.80f, 1.0f});
    prop(e, "stage_ring", Mesh::unit_cylinder(), Vec3{k_track_x, 0.01f, k_boss_z - 1.0f},
         Vec3{17.0f, 0.03f, 17.0f}, Color{0.85f, 0.15f, 0.2f, 1.0f});
    for (int side = -1; side <= 1; side += 2) {
        prop(e, "gate_post", Mesh::unit_box(),
             Vec3{k_track_x + static_cast<float>(side) * (k_track_half_width - 0.2f), 2.5f, k_arena_z},
             Vec3{0.6f, 5.0f, 0.6f}, Color{0.2f, 0.2f, 0.25f, 1.0f});
    }
    prop(e, "gate_banner", Mesh::unit_box(), Vec3{k_track_x, 4.6f, k_arena_z},
         Vec3{2.0f * k_track_half_width, 0.8f, 0.3f}, Color{0.85f, 0.15f, 0.2f, 1.0f});
    prop(e, "back_wall", Mesh::unit_box(), Vec3{k_track_x, 4.0f, k_boss_z + 9.0f},
         Vec3{2.0f * k_track_half_width + 12.0f, 8.0f, 1.0f}, k_pink);

    // Inside the gate: entering it starts the duel.
    GameObject& arena = e.create_object("arena");
    arena.set_tag("win");
    arena.transform().set_position(Vec3{k_track_x, 1.5f, k_arena_z});
    arena.add_component<BoxCollider>().set_size(Vec3{2.0f * k_track_half_width, 3.0f, 1.0f});
    arena.get_component<BoxCollider>()->set_trigger(true);
}

// An apple on a low stand, caught by a ball-shaped collider a little wider than the fruit.
void build_food(Engine& e) {
    for (int k = 0; k < k_food_count; ++k) {
        GameObject& food = e.create_object("food" + std::to_string(k + 1));
        food.set_tag("food");
        food.transform().set_position(
            Vec3{k_track_x, 0.0f, k_first_food_z + k_food_spacing * static_cast<float>(k)});
        food.add_component<SphereCollider>().set_radius(k_food_radius);
        food.get_component<SphereCollider>()->set_center(Vec3{0.0f, 0.7f, 0.0f});
        food.add_component<instantfood>();
        prop(e, "apple", Mesh::unit_sphere(), Vec3{0.0f, 0.7f, 0.0f}, Vec3{0.6f},
             Color{0.9f, 0.12f, 0.12f, 1.0f}, &food);
        prop(e, "leaf", Mesh::unit_box(), Vec3{0.08f, 1.05f, 0.0f}, Vec3{0.18f, 0.05f, 0.1f},
             Color{0.2f, 0.6f, 0.2f, 1.0f}, &food);
        food.add_component<BlobShadow>().radius = 0.3f;
    }
}

// A bar over a fighter's head that turns to the camera: a dark frame (the canvas's child 0) and,
// in front of it, the fill carrying the health image (the frame's child 0).
Image& build_health_bar(Engine& e, GameObject& fighter, const std::string& name, float height, Color fill) {
    GameObject& canvas = e.create_object("healthcanvas", &fighter);
    canvas.transform().set_local_position(Vec3{0.0f, height, 0.0f});
    auto& billboard = canvas.add_component<CameraRotateCanvas>();
    billboard.OffsetToCamera = -0.3f;
    GameObject& frame = prop(e, "healthframe", Mesh::unit_box(), Vec3{0.0f}, Vec3{1.0f, 0.2f, 0.02f},
                             Color{0.1f, 0.1f, 0.12f, 1}, &canvas);
    // Sized in the frame's units, a little inside it and in front of it.
    GameObject& bar = prop(e, name, Mesh::unit_box(), Vec3{0.0f, 0.0f, -0.8f}, Vec3{1.0f}, fill, &frame);
    bar.get_component<MeshRenderer>()->material().emission = 0.6f;
    auto& fill_bar = bar.add_component<FillBar>();
    fill_bar.width = 0.95f;
    fill_bar.height = 0.7f;
    fill_bar.depth = 1.0f;
    return bar.add_component<Image>();
}

// A thud and sparks whenever the fighter's bar drops; added after the bar, so the children the
// fight looks up keep their places.
void add_kick_feedback(Engine& e, GameObject& fighter, Image& health, float pitch) {
    auto& fx = fighter.add_component<KickFeedback>();
    fx.health = health;
    auto& thud = fighter.add_component<AudioSource>();
    thud.clip = kick_clip();
    thud.play_on_awake = false;
    thud.volume = 0.8f;
    thud.set_pitch(pitch);
    fx.thud = thud;
    GameObject& sparks = e.create_object("hitfx", &fighter);
    sparks.transform().set_local_position(Vec3{0.0f, 1.3f, 0.0f});
    auto& ps = sparks.add_component<ParticleSystem>();
    ps.settings = ParticleSettings::hit_sparks();
    ps.settings.play_on_awake = false;
    fx.sparks = ps;
}

GameObject& build_player(Engine& e) {
    GameObject& player = e.create_object("player");
    player.set_tag("Player");
    player.transform().set_position(Vec3{k_track_x, 0.0f, 0.0f});
    // Dynamic, so that its contacts with the food are reported; frozen, so that nothing it touches
    // pushes it: it moves only by its own code.
    auto& body = player.add_component<Rigidbody>();
    body.set_use_gravity(false);
    body.set_constraints(RigidbodyConstraints::FreezeAll);
    auto& collider = player.add_component<BoxCollider>();
    collider.set_size(Vec3{0.6f, 1.8f, 0.5f});
    collider.set_center(Vec3{0.0f, 0.9f, 0.0f});
    auto& pc = player.add_component<endplayerctr>();
    pc.speed = k_steer_speed;
    pc.speedForward = k_run_speed;

    CharacterLook me = CharacterLook::contestant(456);
    me.top = me.bottom = Color{0.1f, 0.55f, 0.45f, 1.0f};
    build_character(e, player, me);  // child 0
    // Child 1: a ring on the ground that tells the player which runner is theirs.
    prop(e, "ring", Mesh::unit_cylinder(), Vec3{0.0f, 0.02f, 0.0f}, Vec3{1.1f, 0.01f, 1.1f},
         Color{0.2f, 0.9f, 0.5f, 1.0f}, &player);
    // Child 2: the health bar, which is also the food bar.
    Image& health = build_health_bar(e, player, "powerbar", 2.25f, Color{0.2f, 0.85f, 0.35f, 1.0f});
    health.set_fill_amount(k_player_start_health);
    pc.powerbar = health;
    add_kick_feedback(e, player, health, 1.0f);
    return player;
}

GameObject& build_boss(Engine& e) {
    GameObject& boss = e.create_object("boss");
    boss.transform().set_position(Vec3{k_track_x, 0.0f, k_boss_z});
    boss.transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
    boss.transform().set_local_scale(Vec3{1.2f});
    boss.add_component<enemfight>();
    CharacterLook look = CharacterLook::guard(MaskSymbol::Square);
    look.top = look.bottom = Color{0.12f, 0.12f, 0.14f, 1.0f};
    look.skin = Color{0.85f, 0.1f, 0.15f, 1.0f};
    build_character(e, boss, look);  // child 0
    // Child 1: its bar, a little higher than the runner's so the two never cover each other.
    Image& health = build_health_bar(e, boss, "health", 2.1f, Color{0.95f, 0.2f, 0.2f, 1.0f});
    health.set_fill_amount(1.0f);
    add_kick_feedback(e, boss, health, 0.8f);
    return boss;
}

}  // namespace

void build_finalduel_scene(Engine& e) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    LevelHudOptions hud_options;
    hud_options.level_index = 6;
    hud_options.title = "Final duel";
    hud_options.start = LevelStart::PlayerTap;
    const LevelHud hud = build_level_hud(e, hud_options);
    instruction_card(*hud.startpanel, "instructions", Rect{Vec2{0.0f, 200.0f}, Vec2{1000.0f, 200.0f}},
                     "Drag left and right to eat the apples,\nthen keep tapping KICK on the boss!", 50);
    hud.ui->why_lost = [] { return std::string{"The boss knocked you out"}; };
    // The hint goes below the runner, clear of the bar over its head and above the banner's strip.
    for (GameObject* child : hud.startpanel->transform().children()) {
        if (child->name() == "tap_hint") {
            child->get_component<RectTransform>()->set_anchored_position(
                Vec2{0.0f, -960.0f + k_controls_bottom + 70.0f});
        }
    }
    // No countdown here: the gameplay panel holds the kick control from the start, under the start
    // panel until the first tap hides it.
    hud.ui->timershow->game_object().set_active(false);
    hud.gameplaypanel->set_active(true);
    hud.gameplaypanel->transform().set_sibling_index(hud.startpanel->transform().sibling_index());

    build_track(e);
    build_food(e);
    GameObject& player = build_player(e);
    GameObject& boss = build_boss(e);
    auto& pc = *player.get_component<endplayerctr>();
    pc.boss = boss;
    // After the children the level counts on: the arrow over the health bar, and the YOU tag.
    PlayerMarkerLook marker;
    // The camera is close behind: a small arrow just over the bar keeps the tag near the head.
    marker.arrow_height = 2.7f;
    marker.arrow_scale = 0.8f;
    marker.hud_canvas = hud.gameplaypanel;
    build_player_marker(e, player, marker);

    GameObject& cam = e.create_object("endcamfollow");
    cam.set_tag("MainCamera");
    cam.transform().set_position(Vec3{k_track_x, 4.2f, -5.5f});
    // Tipped down enough that the runner's feet stay above the bottom banner's strip.
    cam.transform().set_euler_angles(Vec3{17.0f, 0.0f, 0.0f});
    cam.add_component<Camera>().field_of_view = 60.0f;
    cam.add_component<endcamfollow>().speed = 5.0f;

    GameObject& campos = e.create_object("campos");
    campos.transform().set_position(k_fight_camera);
    pc.campos = campos;
    GameObject& look = e.create_object("look");
    look.transform().set_position(k_fight_look);
    pc.look = look;

    GameObject& fight = stretch(*hud.gameplaypanel, "fightpanel");
    button(
        // Bottom right, under the fighters' feet and clear of them.
        fight, "kicking",
        Rect{Vec2{-200.0f, 170.0f}, Vec2{300.0f, 300.0f}, Vec2{1.0f, 0.0f}, Vec2{1.0f, 0.0f}}, "KICK",
        [ref = Ref<endplayerctr>(pc)] {
            if (ref) {
                ref->kicking();
            }
        },
        Color{0.95f, 0.2f, 0.3f, 1.0f})
        .game_object()
        .get_component<Image>()
        ->ellipse = true;
    fight.set_active(false);
    pc.fightpanel = fight;

    GameObject& lost = loss_banner(hud, "Player 456 eliminated");
    pc.looseobj = lost;
}

}  // namespace pp
