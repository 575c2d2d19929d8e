#include "scenes/glassbridge_scene.h"

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/character.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/signal_palette.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "game/glassbridge/Level_4_Glass.h"
#include "game/glassbridge/Level_4_GlassBreak.h"
#include "game/glassbridge/Level_4_Timer.h"
#include "game/glassbridge/Level_4_Ui.h"
#include "game/glassbridge/Level_4_cam.h"
#include "game/shell/HideWhen.h"
#include "game/shell/gamemanager.h"
#include "scenes/level_hud.h"
#include "scenes/player_marker.h"
#include "scenes/ui_builder.h"
#include "scenes/world_box.h"

namespace pp {

namespace {

using ui_builder::Rect;

// The bridge runs along +z from the start platform to the finish platform, its walking surface
// at y = 0 over a drop with no bottom.
constexpr int k_pairs = 7;
// Centre of the first pair. The glass is 1.4 deep, so its near edge is at 1.5, half a unit past
// the start platform, which ends at z = 1.
constexpr float k_first_step_z = 2.2f;
// Centre to centre: 2.4 less 1.4 of glass leaves 1.0 open between one pair and the next.
constexpr float k_step_gap = 2.4f;
constexpr float k_panel_x = 1.0f;
constexpr float k_panel_size = 1.4f;
constexpr float k_panel_thickness = 0.08f;
// A panel's origin sits this far above its glass, where its landing marker (0.48 below) meets
// the walking surface.
constexpr float k_panel_lift = 0.48f;
constexpr float k_player_z = -1.2f;
// With seven pairs this is 2.2 + 16.8 - 0.4 = 18.6, 0.8 past the front of the finish platform at
// 17.8. The pad, the confetti and the finish camera are placed from here, but the platform from
// the last panel, so check both sums when either changes.
constexpr float k_finish_z = k_first_step_z + k_step_gap * k_pairs - 0.4f;
// Panels and finish pad each get a layer of their own, so that the controller's two masks never
// pick out the same object.
constexpr int k_glass_layer = 8;
constexpr int k_finish_layer = 9;
// Serves as both fog colour and camera background, so that distant things melt into the backdrop
// instead of ending in a visible outline.
constexpr Color k_abyss{0.09f, 0.08f, 0.2f, 1.0f};
constexpr Color k_steel{0.32f, 0.34f, 0.4f, 1.0f};

// Steps count from 0: the last, step 6, is at 2.2 + 2.4 * 6 = 16.6. The sleepers also ask for step
// 7, which has no panels; the sum still holds there.
float step_z(int step) {
    return k_first_step_z + k_step_gap * static_cast<float>(step);
}

// The materials shared by the whole bridge. Three go to the controller as the looks a panel can
// have; the shard look goes into the broken copies.
struct GlassLooks {
    MaterialPtr plain;
    MaterialPtr selectable;
    MaterialPtr preview;
    MaterialPtr shard;
};

// Double-sided, so that a panel or a tumbling shard still shows from behind. The colour's fourth
// value is its opacity: plain glass at 0.38 is much fainter than the preview at 0.8.
MaterialPtr glass_material(const std::string& name, Color color, float emission) {
    MaterialPtr m = Material::create(color, BlendMode::Transparent, name);
    m->double_sided = true;
    m->emission = emission;
    return m;
}

GlassLooks glass_looks() {
    // The four are matched to the struct's fields by position alone and share one type, so a
    // swapped pair would still compile.
    return GlassLooks{glass_material("glass", Color{0.62f, 0.86f, 1.0f, 0.38f}, 0.1f),
                      glass_material("glass_selectable", Color{1.0f, 0.9f, 0.4f, 0.6f}, 0.35f),
                      glass_material("glass_preview", Color{0.3f, 1.0f, 0.5f, 0.8f}, 0.7f),
                      glass_material("glass_shard", Color{0.7f, 0.9f, 1.0f, 0.6f}, 0.2f)};
}

// The panel's glass, lowered under its origin so the landing marker stands on it.
MeshPtr panel_mesh() {
    auto m = std::make_shared<Mesh>("bridge_panel");
    // The glass centre is 0.48 + 0.04 = 0.52 below the origin, which puts its top at the walking
    // surface. The collider in build_bridge and the shard height in broken_glass_prefab repeat
    // this sum and must change with it.
    m->append(*Mesh::glass_panel(k_panel_size, k_panel_size, k_panel_thickness),
              glm::translate(Mat4(1.0f), Vec3{0.0f, -k_panel_lift - k_panel_thickness * 0.5f, 0.0f}));
    m->changed();
    return m;
}

// The broken copy of a panel: four triangles of its glass, one to each edge, with bodies and
// nothing to hit, so they tumble out of sight, and a burst of glitter. Built inactive: the shards
// fly once shown.
Prefab broken_glass_prefab(MaterialPtr look) {
    const float h = k_panel_size * 0.5f;
    const std::vector<Vec2> corners{{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    std::vector<MeshPtr> pieces;
    // Each piece joins the panel's middle to two neighbouring corners. The modulo closes the
    // square: piece 3 runs from corner 3 back to corner 0.
    for (std::size_t k = 0; k < corners.size(); ++k) {
        pieces.push_back(
            Mesh::prism({Vec2{0.0f}, corners[k], corners[(k + 1) % corners.size()]}, k_panel_thickness));
    }
    // The lambda holds its own pointers to the material and meshes, so the prefab stays usable
    // after this function returns, and its copies share four meshes instead of cutting new ones.
    return Prefab{"break_glass", [look, pieces](Engine& e) -> GameObject& {
                      GameObject& root = e.create_object("break_glass");
                      root.set_active(false);
                      auto& breaker = root.add_component<Level_4_GlassBreak>();
                      breaker.speed = 0.6f;
                      breaker.clear_after = 3.0f;
                      // Its parent's glass lies this high above the copy, which sits 1 below.
                      const float y = 1.0f - k_panel_lift - k_panel_thickness * 0.5f;
                      for (std::size_t k = 0; k < pieces.size(); ++k) {
                          GameObject& shard = e.create_object("shard", &root);
                          // Worked through: the copy's origin is at 0.48 - 1 = -0.52 in the world,
                          // and y = 1 - 0.48 - 0.04 = 0.48 above it gives -0.04, the centre of the
                          // intact glass. The shards thus start exactly where the panel was.
                          shard.transform().set_local_position(Vec3{0.0f, y, 0.0f});
                          shard.add_component<MeshRenderer>(pieces[k], look);
                          auto& body = shard.add_component<Rigidbody>();
                          body.set_mass(0.5f);
                          // The index gives each shard its own spin, from (3, 2, -1.5) for piece 0
                          // to (6, -1, 1.5) for piece 3, so they don't turn as one sheet.
                          const float f = static_cast<float>(k);
                          body.set_angular_velocity(Vec3{3.0f + f, 2.0f - f, f - 1.5f});
                          breaker.list_glass_parts.push_back(body);
                      }
                      GameObject& glitter = e.create_object("glitter", &root);
                      glitter.transform().set_local_position(Vec3{0.0f, y, 0.0f});
                      glitter.add_component<ParticleSystem>().settings = ParticleSettings::glass_shards();
                      return root;
                  }};
}

// An object with no mesh or collider, so it marks a spot without showing or being hit.
Prefab landing_marker_prefab() {
    return Prefab{"pos_jumping", [](Engine& e) -> GameObject& { return e.create_object("pos_jumping"); }};
}

void build_world(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{55.0f, -35.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_color = k_abyss;
    env.fog_start = 18.0f;
    env.fog_end = 75.0f;

    // The platforms at both ends, on pillars that vanish into the drop.
    const Color stone{0.93f, 0.55f, 0.66f, 1.0f};
    // They are solid: a player out of time on a platform stays on it, only the glass gives way.
    world_box(e, "start_platform", Vec3{0.0f, -0.5f, -3.0f}, Vec3{5.0f, 1.0f, 8.0f}, stone)
        .add_component<BoxCollider>();
    const float finish_front = step_z(k_pairs - 1) + k_panel_size * 0.5f + 0.5f;
    world_box(e, "finish_platform", Vec3{0.0f, -0.5f, finish_front + 4.0f}, Vec3{5.0f, 1.0f, 8.0f}, stone)
        .add_component<BoxCollider>();
    for (const float z : {-3.0f, finish_front + 4.0f}) {
        world_box(e, "pillar", Vec3{0.0f, -31.0f, z}, Vec3{2.2f, 60.0f, 2.2f},
                  Color{0.24f, 0.15f, 0.26f, 1.0f})
            .add_component<BoxCollider>();
    }
    world_box(e, "finish_stripe", Vec3{0.0f, 0.01f, finish_front + 0.3f}, Vec3{5.0f, 0.02f, 0.3f},
              Color{1.0f, 1.0f, 1.0f, 1.0f});

    // The steel frame that holds the panels: rails along each panel's edges, a sleeper between steps.
    const float rail_from = 1.0f;
    const float rail_to = finish_front;
    const float rail_len = rail_to - rail_from;
    for (const float x : {-k_panel_x - 0.75f, -k_panel_x + 0.75f, k_panel_x - 0.75f, k_panel_x + 0.75f}) {
        world_box(e, "rail", Vec3{x, -0.16f, rail_from + rail_len * 0.5f}, Vec3{0.1f, 0.14f, rail_len},
                  k_steel);
    }
    for (int k = 0; k <= k_pairs; ++k) {
        world_box(e, "sleeper", Vec3{0.0f, -0.16f, step_z(k) - k_step_gap * 0.5f}, Vec3{3.6f, 0.1f, 0.12f},
                  k_steel);
    }
}

// What the player's controller needs from the bridge. build_bridge sets finish_pos before it
// returns, and the caller dereferences it without a test.
struct Bridge {
    std::vector<Ref<Level_4_Glass>> glasses;
    GameObject* finish_pos = nullptr;
};

Bridge build_bridge(Engine& e, const GlassLooks& looks) {
    Bridge bridge;
    const MeshPtr mesh = panel_mesh();
    const Prefab broken = broken_glass_prefab(looks.shard);
    const Prefab marker = landing_marker_prefab();
    for (int k = 0; k < k_pairs; ++k) {
        // Left comes before right, so step k fills entries 2k and 2k + 1 of glasses: the right
        // panel of step 3 is entry 7.
        for (int side = -1; side <= 1; side += 2) {
            GameObject& g = e.create_object("glass_" + std::to_string(k) + (side < 0 ? "_left" : "_right"));
            g.set_layer(k_glass_layer);
            g.transform().set_position(Vec3{static_cast<float>(side) * k_panel_x, k_panel_lift, step_z(k)});
            g.add_component<MeshRenderer>(mesh, looks.plain);
            auto& collider = g.add_component<BoxCollider>();
            collider.set_size(Vec3{k_panel_size, k_panel_thickness, k_panel_size});
            collider.set_center(Vec3{0.0f, -k_panel_lift - k_panel_thickness * 0.5f, 0.0f});
            auto& glass = g.add_component<Level_4_Glass>();
            glass.pref_glass = broken;
            glass.pref_pos_jump = marker;
            bridge.glasses.push_back(glass);
        }
    }
    // The finish target: a glowing pad on the finish platform; its first child is where the jump ends.
    const Vec3 end{0.0f, 0.0f, k_finish_z + 1.2f};
    GameObject& finish = e.create_object("finish_pos");
    finish.set_layer(k_finish_layer);
    finish.transform().set_position(end + Vec3{0.0f, 0.03f, 0.0f});
    auto pad = Material::create(Color{0.2f, 0.95f, 0.45f, 0.85f}, BlendMode::Transparent, "finish");
    pad->emission = 0.8f;
    finish.add_component<MeshRenderer>(Mesh::cylinder(1.1f, 0.06f, 24), pad);
    finish.add_component<BoxCollider>().set_size(Vec3{4.0f, 0.6f, 3.0f});
    GameObject& arrow = e.create_object("finish_arrow", &finish);
    arrow.transform().set_local_position(Vec3{0.0f, 1.6f, 0.0f});
    arrow.transform().set_euler_angles(Vec3{180.0f, 0.0f, 0.0f});
    arrow.add_component<MeshRenderer>(Mesh::frustum(0.35f, 0.0f, 0.6f), pad);
    GameObject& end_point = e.create_object("finish_end", &finish);
    // Placed in world space after parenting, so it lies on the platform at y = 0 and not at the
    // pad's raised 0.03.
    end_point.transform().set_position(end);
    // The end point must be the first child.
    end_point.transform().set_sibling_index(0);
    finish.set_active(false);
    bridge.finish_pos = &finish;
    return bridge;
}

GameObject& pose(Engine& e, const std::string& name, const Vec3& at, const Vec3& euler) {
    GameObject& g = e.create_object(name);
    g.transform().set_position(at);
    g.transform().set_euler_angles(euler);
    return g;
}

}  // namespace

void build_glassbridge_scene(Engine& e) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    LevelHudOptions hud_options;
    hud_options.level_index = 3;
    hud_options.title = "Glass bridge";
    hud_options.start = LevelStart::OwnPanel;
    hud_options.start_button = "btn_start";
    const LevelHud hud = build_level_hud(e, hud_options);

    build_world(e);
    const GlassLooks looks = glass_looks();
    // The preview shows the safe way across: a go colour.
    signal_colour(e, looks.preview->color, Signal::Go);
    const Bridge bridge = build_bridge(e, looks);

    // The player: 456 in green, carried by jumps while the body is kinematic, dropped by it after.
    GameObject& player = e.create_object("player");
    player.set_tag("Player");
    player.transform().set_position(Vec3{0.0f, 0.0f, k_player_z});
    auto& body = player.add_component<Rigidbody>();
    body.set_kinematic(true);
    body.set_drag(0.3f);
    CharacterLook me = CharacterLook::contestant(456);
    me.top = me.bottom = Color{0.1f, 0.55f, 0.45f, 1.0f};
    build_character(e, player, me);
    // Feet on the collider's bottom: the platforms hold the player, a broken panel does not.
    auto& feet = player.add_component<BoxCollider>();
    feet.set_size(Vec3{0.5f, 1.7f, 0.4f});
    feet.set_center(Vec3{0.0f, 0.85f, 0.0f});
    auto& ctr = player.add_component<Level_4_Controller>();
    ctr.list_glasses = bridge.glasses;
    ctr.glass_layer = LayerMask::layer(k_glass_layer);
    ctr.finish_layer = LayerMask::layer(k_finish_layer);
    ctr.mats = {looks.plain, looks.selectable, looks.preview};
    ctr.tm = 0.7f;
    ctr.game_run = true;
    ctr.power_jump = 0.9f;
    ctr.duration = 0.55f;
    ctr.fall_power = 3.0f;
    PlayerMarkerLook marker;
    marker.ring_radius = 0.5f;
    marker.hud_canvas = hud.gameplaypanel;
    build_player_marker(e, player, marker);
    ctr.finish_pos = *bridge.finish_pos;
    ctr.ease = Ease::OutQuad;

    // The camera looks down the whole bridge for the preview, then follows from behind.
    // Far and high enough that the player on the start platform stays above the bottom banner.
    GameObject& cam = pose(e, "my_cam", Vec3{0.0f, 19.0f, -9.0f}, Vec3{55.0f, 0.0f, 0.0f});
    cam.set_tag("MainCamera");
    auto& camera = cam.add_component<Camera>();
    camera.field_of_view = 60.0f;
    camera.background = k_abyss;
    auto& follow = cam.add_component<Level_4_cam>();
    follow.target = player;
    follow.speed_cam = 0.45f;
    follow.ease = Ease::OutSine;
    ctr.cam = camera;
    ctr.my_cam = cam;
    ctr.cam_pos_1 = pose(e, "cam_pos_1", Vec3{0.0f, 5.2f, k_player_z - 5.6f}, Vec3{34.0f, 0.0f, 0.0f});
    ctr.cam_pos_finish =
        pose(e, "cam_pos_finish", Vec3{4.0f, 4.2f, k_finish_z + 6.5f}, Vec3{22.0f, 203.0f, 0.0f});

    GameObject& confetti = e.create_object("confetti");
    confetti.transform().set_position(Vec3{0.0f, 0.6f, k_finish_z + 1.2f});
    auto& burst = confetti.add_component<ParticleSystem>();
    burst.settings = ParticleSettings::confetti();
    burst.settings.play_on_awake = false;
    ctr.confetti = burst;

    // The shell's panels serve the bridge: its start panel waits, hidden, for the preview to end.
    GameObject& start_panel = *hud.startpanel;
    instruction_card(start_panel, "instructions", Rect{Vec2{0.0f, 120.0f}, Vec2{960.0f, 260.0f}},
                     "Tap the glass that lit up, step by step\n(or click it). The other one breaks!", 48);
    // Before the preview: what to look for while it runs. Gone for good once the start panel shows.
    Text& watch = instruction_card(*hud.canvas, "watch_hint", Rect{Vec2{0.0f, -560.0f}, Vec2{900.0f, 130.0f}},
                                   "Watch the safe glass light up!", 56);
    HideWhen& watch_done = watch.game_object().add_component<HideWhen>();
    watch_done.target = *watch.game_object().transform().parent();
    watch_done.condition = [panel = Ref<GameObject>(start_panel),
                            play = Ref<GameObject>(*hud.gameplaypanel)] {
        return (panel && panel->active_self()) || (play && play->active_self());
    };
    auto& start_ui = start_panel.add_component<Level_4_Ui>();
    start_ui.panel_InGame = *hud.gameplaypanel;
    start_ui.panel_start = start_panel;
    Ref<Level_4_Ui> start_ref = start_ui;
    for (Button* b : start_panel.get_components_in_children<Button>(true)) {
        if (b->game_object().name() == "btn_start") {
            b->on_click = [start_ref] {
                if (start_ref) {
                    start_ref->btn_start();
                }
            };
        }
    }
    start_panel.set_active(false);
    ctr.Level_4_start_panel = start_panel;
    ctr.win_panel = *hud.winpanel;
    ctr.lose_panel = *hud.losepanel;
    ctr.InGame_Panel = *hud.gameplaypanel;

    // The countdown sits on the shell's countdown label.
    Text& shown = *hud.ui->timershow;
    auto& countdown = shown.game_object().add_component<Level_4_Timer>();
    countdown.text_timer = shown;
    countdown.total_time = 30.0f;
    countdown.max_time = 1.0f;
    countdown.lose_panel = *hud.losepanel;
    countdown.InGame_panel = *hud.gameplaypanel;
    shown.text = "30";
    hud.ui->why_lost = [timer = Ref<Level_4_Timer>(countdown)] {
        return std::string{timer && timer->total_time <= 0.0f ? "Out of time" : "That was the wrong glass"};
    };
    start_ui.timer_script = countdown;

    GameObject& eliminated = loss_banner(hud, "Player 456 fell");
    ctr.looseobj = eliminated;
}

}  // namespace pp
