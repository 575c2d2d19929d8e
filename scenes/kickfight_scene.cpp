#include "scenes/kickfight_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/character.h"
#include "engine/audio/audio_source.h"
#include "engine/input/joystick.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/kickfight/BreathBar.h"
#include "game/kickfight/HealthBar.h"
#include "game/kickfight/KickButton.h"
#include "game/kickfight/kick_sound.h"
#include "game/kickfight/lvl2playerAi.h"
#include "game/kickfight/lvl2playerctr.h"
#include "game/shell/gamemanager.h"
#include "scenes/level_hud.h"
#include "scenes/player_marker.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using ui_builder::Rect;

// The sand floor spans [-k_half_x, k_half_x] by [-k_half_z, k_half_z], longer than wide to fill
// a portrait screen; low walls stand just outside it.
constexpr float k_half_x = 9.0f;
constexpr float k_half_z = 12.0f;
constexpr float k_body_radius = 0.35f;

GameObject& block(Engine& e, const std::string& name, const Vec3& at, const Vec3& size, Color color,
                  bool walkable) {
    GameObject& g = e.create_object(name);
    g.transform().set_position(at);
    g.add_component<MeshRenderer>(Mesh::box(size), Material::create(color));
    g.add_component<BoxCollider>().set_size(size);
    g.add_component<NavMeshSource>().set_walkable(walkable);
    return g;
}

void build_arena(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{55.0f, -35.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 40.0f;
    env.fog_end = 120.0f;

    // The floor is a box whose top is at y = 0, so the mesh is cut from its top face.
    block(e, "floor", Vec3{0.0f, -0.5f, 0.0f}, Vec3{2.0f * k_half_x + 2.0f, 1.0f, 2.0f * k_half_z + 2.0f},
          Color{0.86f, 0.74f, 0.52f, 1.0f}, true);
    // A painted ring in the middle of the sand.
    GameObject& ring = e.create_object("ring");
    ring.transform().set_position(Vec3{0.0f, 0.005f, 0.0f});
    ring.add_component<MeshRenderer>(Mesh::cylinder(3.2f, 0.01f, 32),
                                     Material::create(Color{0.80f, 0.60f, 0.42f, 1.0f}));

    const Color pink{0.95f, 0.62f, 0.70f, 1.0f};
    const Color green{0.38f, 0.72f, 0.55f, 1.0f};
    const float x_wall = k_half_x + 0.5f;
    const float z_wall = k_half_z + 0.5f;
    block(e, "wall_north", Vec3{0.0f, 0.75f, z_wall}, Vec3{2.0f * k_half_x + 2.0f, 1.5f, 1.0f}, pink, false);
    block(e, "wall_south", Vec3{0.0f, 0.3f, -z_wall}, Vec3{2.0f * k_half_x + 2.0f, 0.6f, 1.0f}, pink, false);
    block(e, "wall_west", Vec3{-x_wall, 0.75f, 0.0f}, Vec3{1.0f, 1.5f, 2.0f * k_half_z}, green, false);
    block(e, "wall_east", Vec3{x_wall, 0.75f, 0.0f}, Vec3{1.0f, 1.5f, 2.0f * k_half_z}, green, false);
    // Four play blocks to run round, in the corners of the fighting ground.
    const Color blocks[4] = {Color{0.95f, 0.78f, 0.2f, 1.0f}, Color{0.3f, 0.55f, 0.9f, 1.0f},
                             Color{0.9f, 0.35f, 0.3f, 1.0f}, Color{0.55f, 0.4f, 0.8f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        const float x = (k % 2 == 0 ? -1.0f : 1.0f) * 5.5f;
        const float z = (k < 2 ? -1.0f : 1.0f) * 7.5f;
        block(e, "block" + std::to_string(k + 1), Vec3{x, 0.6f, z}, Vec3{1.6f, 1.2f, 1.6f}, blocks[k], false);
    }
}

// The bar over a fighter's head: child 1 of the fighter, with the health image on its child 1.
void add_health_bar(Engine& e, GameObject& fighter, const ClipPtr& kick_thud) {
    GameObject& bar = e.create_object("healthbar", &fighter);
    bar.transform().set_local_position(Vec3{0.0f, 2.2f, 0.0f});
    auto& hb = bar.add_component<HealthBar>();
    auto& thud = bar.add_component<AudioSource>();
    thud.clip = kick_thud;
    thud.play_on_awake = false;
    hb.thud = thud;
    auto flat = [](Color c) {
        auto m = Material::create(c);
        m->emission = 1.0f;
        m->receive_fog = false;
        return m;
    };
    GameObject& back = e.create_object("back", &bar);
    back.transform().set_local_scale(Vec3{hb.width + 0.08f, 0.2f, 0.02f});
    back.add_component<MeshRenderer>(Mesh::unit_box(), flat(Color{0.1f, 0.1f, 0.12f, 1.0f}));
    GameObject& health = e.create_object("img", &bar);
    auto& img = health.add_component<Image>();
    img.fill_method = FillMethod::Horizontal;
    img.set_fill_amount(1.0f);
    GameObject& fill = e.create_object("fill", &health);
    fill.add_component<MeshRenderer>(Mesh::unit_box(), flat(Color{0.2f, 0.9f, 0.2f, 1.0f}));
}

// The player's breath under its health bar, on the same camera-facing bar object.
void add_breath_bar(Engine& e, GameObject& player, lvl2playerctr& pc) {
    GameObject* bar = player.transform().child(1);
    if (!bar) {
        return;
    }
    auto flat = [](Color c) {
        auto m = Material::create(c);
        m->emission = 1.0f;
        m->receive_fog = false;
        return m;
    };
    auto& look = bar->add_component<BreathBar>();
    GameObject& back = e.create_object("breath_back", bar);
    back.transform().set_local_position(Vec3{0.0f, -0.19f, 0.0f});
    back.transform().set_local_scale(Vec3{look.width + 0.08f, 0.14f, 0.02f});
    back.add_component<MeshRenderer>(Mesh::unit_box(), flat(Color{0.1f, 0.1f, 0.12f, 1.0f}));
    GameObject& breath = e.create_object("breath", bar);
    breath.add_component<MeshRenderer>(Mesh::unit_box(), flat(Color{0.35f, 0.75f, 1.0f, 1.0f}));
    look.player = pc;
    look.back = back;
    look.fill = breath;
}

// A fighter's body: walls and fighters stop it, nothing lifts it off the floor.
void add_body(GameObject& g, bool kinematic) {
    auto& body = g.add_component<Rigidbody>();
    body.set_use_gravity(false);
    body.set_kinematic(kinematic);
    body.set_constraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    body.set_drag(10.0f);
    // Fighters walk on the mesh and only touch the player: a crowd must not shove the player about.
    body.set_contact_response(!kinematic);
    auto& capsule = g.add_component<CapsuleCollider>();
    capsule.set_radius(k_body_radius);
    capsule.set_height(1.8f);
    capsule.set_center(Vec3{0.0f, 0.9f, 0.0f});
}

// Where the fighters stand: two right by the player, who go for the player first, and the rest
// in pairs round the arena, each the other's nearest, who fight each other first.
std::vector<Vec3> fighter_places(int count) {
    std::vector<Vec3> out;
    const Vec3 chasers[3] = {Vec3{-2.4f, 0.0f, 1.4f}, Vec3{2.4f, 0.0f, 1.4f}, Vec3{0.0f, 0.0f, -3.3f}};
    for (int k = 0; k < 3 && static_cast<int>(out.size()) < count; ++k) {
        out.push_back(chasers[k]);
    }
    // Pair centres: a ring first, then a grid over the rest of the ground for big crowds.
    std::vector<Vec3> centres;
    for (int k = 0; k < 5; ++k) {
        const float a = 1.5707963f + 6.2831853f * (static_cast<float>(k) + 0.5f) / 5.0f;
        centres.push_back(Vec3{6.5f * std::cos(a), 0.0f, 8.0f * std::sin(a)});
    }
    for (int gz = -3; gz <= 3; ++gz) {
        for (int gx = -3; gx <= 3; ++gx) {
            const Vec3 c{2.4f * static_cast<float>(gx), 0.0f, 3.2f * static_cast<float>(gz)};
            if (std::abs(gx) + std::abs(gz) > 1) {
                centres.push_back(c);
            }
        }
    }
    for (std::size_t k = 0; static_cast<int>(out.size()) < count && k < centres.size(); ++k) {
        const Vec3 c = centres[k];
        // Side by side across the line to the middle.
        const float len = std::sqrt(c.x * c.x + c.z * c.z);
        const Vec3 side = len > 0.0f ? Vec3{-c.z / len, 0.0f, c.x / len} : Vec3{1.0f, 0.0f, 0.0f};
        out.push_back(c + side * 0.9f);
        if (static_cast<int>(out.size()) < count) {
            out.push_back(c - side * 0.9f);
        }
    }
    // Anything beyond the grid stands in a line along the back wall.
    for (int k = 0; static_cast<int>(out.size()) < count; ++k) {
        out.push_back(
            Vec3{-8.5f + 0.9f * static_cast<float>(k % 19), 0.0f, 8.8f - 0.9f * static_cast<float>(k / 19)});
    }
    return out;
}

void build_fighters(Engine& e, int count, const ClipPtr& kick_thud) {
    const std::vector<Vec3> places = fighter_places(count);
    for (int n = 0; n < count; ++n) {
        GameObject& g = e.create_object("fighter" + std::to_string(n + 1));
        g.set_tag("Player");
        g.transform().set_position(places[static_cast<std::size_t>(n)]);
        // Facing the middle of the arena.
        const Vec3 p = places[static_cast<std::size_t>(n)];
        if (p.x != 0.0f || p.z != 0.0f) {
            g.transform().set_rotation(quat_look_rotation(Vec3{-p.x, 0.0f, -p.z}));
        }
        build_character(e, g, CharacterLook::contestant(n + 7));
        add_health_bar(e, g, kick_thud);
        add_body(g, true);
        auto& agent = g.add_component<NavMeshAgent>();
        agent.set_radius(0.38f);
        agent.set_height(1.8f);
        agent.set_speed(2.8f + 0.1f * static_cast<float>((n * 7) % 5));
        agent.set_acceleration(12.0f);
        agent.set_angular_speed(540.0f);
        agent.set_stopping_distance(0.55f);
        g.add_component<lvl2playerAi>();
    }
}

}  // namespace

void build_kickfight_scene(Engine& e, const KickFightOptions& options) {
    using namespace ui_builder;
    NavMeshBuildSettings nav;
    nav.agent_radius = 0.38f;
    nav.cell_height = 0.02f;  // so that the fighters stand on the sand, not a cell above it
    e.system<NavMeshWorld>().set_settings(nav);

    e.create_object("gamemanager").add_component<gamemanager>();
    LevelHudOptions hud_options;
    hud_options.level_index = 1;
    hud_options.title = "Kick fight";
    hud_options.t = 65.0f;
    hud_options.start = LevelStart::KickFight;
    // The player starts in the middle of the arena, in the screen's upper half: the title and the
    // instructions keep below it.
    hud_options.title_y = 60.0f;
    const LevelHud hud = build_level_hud(e, hud_options);
    hud.ui->bloodeefect = Prefab{"bloodeefect", [](Engine& en) -> GameObject& {
                                     GameObject& splash = en.create_object("bloodeefect");
                                     splash.add_component<ParticleSystem>().settings =
                                         ParticleSettings::blood();
                                     return splash;
                                 }};
    instruction_card(*hud.startpanel, "howto", Rect{Vec2{0.0f, -540.0f}, Vec2{1000.0f, 280.0f}},
                     "Drag the stick to run, bump a fighter,\nthen tap KICK (or Space). Running tires:\n"
                     "stop to catch your breath.\nStill standing at 0? You win!",
                     44);
    hud.ui->why_lost = [] { return std::string{"Knocked out"}; };

    build_arena(e);
    const ClipPtr kick_thud = make_kick_thud();

    // Player 456.
    GameObject& me = e.create_object("player");
    me.set_tag("Player");
    me.transform().set_position(Vec3{0.0f, 0.0f, -0.5f});
    CharacterLook look = CharacterLook::contestant(456);
    look.top = look.bottom = Color{0.1f, 0.55f, 0.45f, 1.0f};
    build_character(e, me, look);
    add_health_bar(e, me, kick_thud);
    add_body(me, false);
    auto& pc = me.add_component<lvl2playerctr>();
    pc.thisRigidbody = me.get_component<Rigidbody>();
    for (GameObject* c : hud.startpanel->transform().children()) {
        if (c->name() == "btnstart2") {
            pc.start_button = c;
        }
    }
    // The body's drag takes 1/6 of the set speed each step: 250 × 0.02 / 1.2 ≈ 4.2 m/s at full
    // deflection, faster than any fighter.
    pc.moveSpeed = 250.0f;
    // The player's centre stays clear of the walls.
    pc.maxX = k_half_x - 0.6f;
    pc.maxZ = k_half_z - 0.6f;
    add_breath_bar(e, me, pc);
    // Seen from high above: a wide ring and a big arrow over the health bar, and the YOU tag.
    PlayerMarkerLook marker;
    marker.ring_radius = 0.8f;
    marker.arrow_height = 3.0f;
    marker.arrow_scale = 1.8f;
    marker.hud_canvas = hud.gameplaypanel;
    build_player_marker(e, me, marker);

    build_fighters(e, options.fighters, kick_thud);

    GameObject& cam = e.create_object("camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position(Vec3{0.0f, 28.0f, -15.5f});
    cam.transform().set_euler_angles(Vec3{68.5f, 0.0f, 0.0f});
    cam.add_component<Camera>().field_of_view = 60.0f;

    // The joystick bottom left, the kick button bottom right.
    GameObject& stick =
        element(*hud.gameplaypanel, "joystick",
                Rect{Vec2{250.0f, 190.0f}, Vec2{340.0f, 340.0f}, Vec2{0.0f, 0.0f}, Vec2{0.0f, 0.0f}});
    pc.joystick = stick.add_component<Joystick>();
    Ref<lvl2playerctr> ref = pc;
    Button& kick = button(
        *hud.gameplaypanel, "kicking",
        Rect{Vec2{-240.0f, 180.0f}, Vec2{280.0f, 280.0f}, Vec2{1.0f, 0.0f}, Vec2{1.0f, 0.0f}}, "KICK", [ref] {
            if (ref)
                ref->kicking();
        });
    kick.game_object().get_component<Image>()->ellipse = true;
    auto& look_of_kick = kick.game_object().add_component<KickButton>();
    look_of_kick.player = pc;
    look_of_kick.caption = kick.game_object().get_component_in_children<Text>();

    GameObject& eliminated = loss_banner(hud, "Player 456 eliminated");
    pc.looseobj = eliminated;
}

}  // namespace pp
