#include "scenes/tugofwar_scene.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/anim/humanoid.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "game/shell/FollowTarget.h"
#include "game/shell/gamemanager.h"
#include "game/tugofwar/Level_3_Character.h"
#include "game/tugofwar/Level_3_Conroller.h"
#include "game/tugofwar/Level_3_DeadZone.h"
#include "game/tugofwar/Level_3_Start.h"
#include "scenes/level_hud.h"
#include "scenes/player_marker.h"
#include "scenes/tugofwar_bar.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using ui_builder::Rect;

// The gap runs across the world at z = 0; the player's platform lies on -z, the opponents' on +z.
constexpr float k_gap_half = 2.0f;
constexpr float k_platform_length = 22.0f;
constexpr float k_platform_width = 9.0f;
// The dead zone is narrower than the gap, so that a member carried into it is already clear of the
// edge and falls.
constexpr float k_zone_half = k_gap_half - 0.55f;
constexpr float k_pit_depth = 14.0f;

constexpr int k_team_size = 9;
// The front members stand this far from the centre of the assembly, the others behind at this
// spacing: the first drop comes after three metres of rope, the team is decided at its third.
constexpr float k_front = 4.7f;
constexpr float k_spacing = 1.3f;
constexpr float k_hands = 1.0f;
constexpr Vec3 k_member_size{0.6f, 1.8f, 0.5f};

GameObject& box(Engine& e, const std::string& name, const Vec3& at, const Vec3& size, Color color,
                GameObject* parent = nullptr) {
    GameObject& g = e.create_object(name, parent);
    g.transform().set_local_position(at);
    g.transform().set_local_scale(size);
    g.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(color));
    return g;
}

void build_world(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{55.0f, -35.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 35.0f;
    env.fog_end = 120.0f;
    env.fog_color = Color{0.62f, 0.55f, 0.72f, 1.0f};

    // The two platforms, painted like the game's pastel set, with stripes at their edges.
    const Color pink{0.95f, 0.62f, 0.70f, 1.0f};
    const Color mint{0.42f, 0.76f, 0.62f, 1.0f};
    for (int s = -1; s <= 1; s += 2) {
        const float side = static_cast<float>(s);
        const std::string which = s < 0 ? "player" : "enemy";
        const float mid = side * (k_gap_half + 0.5f * k_platform_length);
        box(e, "platform_" + which, Vec3{0.0f, -1.0f, mid}, Vec3{k_platform_width, 2.0f, k_platform_length},
            s < 0 ? mint : pink)
            .add_component<BoxCollider>();
        box(e, "edge_" + which, Vec3{0.0f, 0.01f, side * (k_gap_half + 0.2f)},
            Vec3{k_platform_width, 0.02f, 0.4f}, Color{1.0f, 1.0f, 1.0f, 1.0f});
        box(e, "wall_" + which, Vec3{0.0f, -0.5f * k_pit_depth - 2.0f, side * (k_gap_half + 0.05f)},
            Vec3{k_platform_width, k_pit_depth, 0.1f}, Color{0.25f, 0.22f, 0.3f, 1.0f});
        // Guards in pink along the far ends of the platforms.
        for (int k = -1; k <= 1; k += 2) {
            GameObject& guard = e.create_object("guard");
            guard.transform().set_position(
                Vec3{static_cast<float>(k) * (0.5f * k_platform_width - 0.8f), 0.0f, side * 17.5f});
            guard.transform().set_euler_angles(Vec3{0.0f, s < 0 ? 0.0f : 180.0f, 0.0f});
            build_character(e, guard,
                            CharacterLook::guard(k < 0 ? MaskSymbol::Triangle : MaskSymbol::Square, true));
        }
    }
    // The pit: a dark floor far below, under the platforms too, so that whoever goes over an edge
    // comes to rest on it.
    GameObject& pit = box(e, "pit", Vec3{0.0f, -k_pit_depth - 2.0f, 0.0f},
                          Vec3{k_platform_width + 6.0f, 1.0f, 2.0f * (k_gap_half + k_platform_length)},
                          Color{0.12f, 0.1f, 0.14f, 1.0f});
    pit.add_component<BoxCollider>();
}

// Leans back and heaves on the rope, both hands forward at the rope's height.
AnimationClipPtr pull_clip() {
    static const AnimationClipPtr clip = [] {
        auto c = std::make_shared<AnimationClip>();
        c->name = "tug";
        c->length = 0.9f;
        c->loop = true;
        const struct {
            float t;
            float lean;
            float crouch;
        } keys[] = {{0.0f, -18.0f, -0.08f}, {0.45f, -30.0f, -0.16f}, {0.9f, -18.0f, -0.08f}};
        for (const auto& k : keys) {
            c->offset(humanoid::k_hips, k.t, Vec3{0.0f, k.crouch, -0.1f});
            c->rotate(humanoid::k_hips, k.t, Vec3{0.5f * k.lean, 0.0f, 0.0f});
            c->rotate(humanoid::k_spine, k.t, Vec3{0.5f * k.lean, 0.0f, 0.0f});
            c->rotate(humanoid::k_head, k.t, Vec3{10.0f, 0.0f, 0.0f});
            c->rotate(humanoid::k_arm_l, k.t, Vec3{-55.0f - 0.5f * k.lean, 0.0f, 8.0f});
            c->rotate(humanoid::k_forearm_l, k.t, Vec3{-15.0f, 0.0f, 0.0f});
            c->rotate(humanoid::k_arm_r, k.t, Vec3{-55.0f - 0.5f * k.lean, 0.0f, -8.0f});
            c->rotate(humanoid::k_forearm_r, k.t, Vec3{-15.0f, 0.0f, 0.0f});
            c->rotate(humanoid::k_leg_l, k.t, Vec3{-30.0f, 0.0f, 0.0f});
            c->rotate(humanoid::k_shin_l, k.t, Vec3{25.0f, 0.0f, 0.0f});
            c->rotate(humanoid::k_leg_r, k.t, Vec3{10.0f - 0.5f * k.lean, 0.0f, 0.0f});
            c->rotate(humanoid::k_shin_r, k.t, Vec3{20.0f, 0.0f, 0.0f});
        }
        return AnimationClipPtr(c);
    }();
    return clip;
}

OverridePtr pulling() {
    static const OverridePtr o = [] {
        auto set = std::make_shared<AnimatorOverride>();
        set->name = "pulling";
        set->clips.emplace_back("stand", pull_clip());
        return OverridePtr(set);
    }();
    return o;
}

// One team on the rope assembly: `side` -1 for the player's team, +1 for the opponents.
Level_3_Conroller::Team build_team(Engine& e, GameObject& assembly, int side) {
    Level_3_Conroller::Team team;
    const bool mine = side < 0;
    for (int i = 0; i < k_team_size; ++i) {
        const std::string name = (mine ? "player" : "enemy") + std::to_string(i + 1);
        GameObject& g = e.create_object(name, &assembly);
        g.set_tag(mine ? "lvl3_pl" : "lvl3_enm");
        // Alternate sides of the rope, as a team holds it.
        const float x = (i % 2 == 0 ? 0.32f : -0.32f);
        g.transform().set_local_position(
            Vec3{x, 0.0f, static_cast<float>(side) * (k_front + k_spacing * static_cast<float>(i))});
        g.transform().set_local_euler_angles(Vec3{0.0f, mine ? 0.0f : 180.0f, 0.0f});
        auto& body = g.add_component<Rigidbody>();
        body.set_kinematic(true);
        // Heavy enough that the knife's fling lifts a member only a hop and carries it a few metres
        // toward the gap; with no friction it slides on over the edge instead of stopping short.
        body.set_mass(9.0f);
        body.set_constraints(RigidbodyConstraints::FreezeRotation);
        auto& collider = g.add_component<BoxCollider>();
        collider.set_size(k_member_size);
        collider.set_center(Vec3{0.0f, 0.5f * k_member_size.y, 0.0f});
        collider.set_friction(0.0f);
        CharacterLook look = CharacterLook::contestant(mine ? 100 + i : 200 + i);
        if (mine) {
            // The player's team wears the green tracksuits.
            look.top = Color{0.1f, 0.58f, 0.47f, 1.0f};
            look.bottom = Color{0.1f, 0.52f, 0.43f, 1.0f};
        }
        build_character(e, g, look);
        if (auto* anim = g.get_component<Animator>()) {
            anim->set_override(pulling());
        }
        g.add_component<Level_3_Character>();
        team.push_back(g);
    }
    return team;
}

void build_rope(Engine& e, GameObject& assembly, Level_3_Conroller& ctl) {
    const float reach = k_front + k_spacing * static_cast<float>(k_team_size) + 0.5f;
    GameObject& rope = e.create_object("rope", &assembly);
    rope.transform().set_local_position(Vec3{0.0f, k_hands, 0.0f});
    GameObject& cord = e.create_object("rope_cord", &rope);
    cord.transform().set_local_euler_angles(Vec3{90.0f, 0.0f, 0.0f});
    cord.add_component<MeshRenderer>(Mesh::cylinder(0.05f, 2.0f * reach, 8),
                                     Material::create(Color{0.78f, 0.62f, 0.38f, 1.0f}));
    // The flag in the middle and bands every two metres show the rope sliding.
    box(e, "rope_flag", Vec3{0.0f, -0.3f, 0.0f}, Vec3{0.06f, 0.5f, 0.35f}, Color{0.9f, 0.1f, 0.15f, 1.0f},
        &rope);
    for (int k = -7; k <= 7; ++k) {
        if (k != 0) {
            box(e, "rope_band", Vec3{0.0f, 0.0f, 2.0f * static_cast<float>(k)}, Vec3{0.12f, 0.12f, 0.12f},
                Color{0.95f, 0.95f, 0.9f, 1.0f}, &rope);
        }
    }
    ctl.rope = rope;
}

// The knife hangs over the gap and drops through the rope at the decision.
Ref<Animator> build_knife(Engine& e) {
    static const ControllerPtr controller = [] {
        auto up = std::make_shared<AnimationClip>();
        up->name = "knife_up";
        up->offset("", 0.0f, Vec3{0.0f});
        auto down = std::make_shared<AnimationClip>();
        down->name = "knife_down";
        down->loop = false;
        down->length = 0.25f;
        down->offset("", 0.0f, Vec3{0.0f});
        down->offset("", 0.1f, Vec3{0.0f, -2.6f, 0.0f});
        down->offset("", 0.25f, Vec3{0.0f, -2.4f, 0.0f});
        auto c = std::make_shared<AnimatorController>();
        c->name = "knife";
        c->default_state = "knife_up";
        c->add_state("knife_up", up).add_state("knife_down", down);
        return ControllerPtr(c);
    }();
    GameObject& knife = e.create_object("knife");
    knife.transform().set_position(Vec3{0.0f, k_hands + 3.0f, 0.0f});
    box(e, "knife_blade", Vec3{0.0f, -0.5f, 0.0f}, Vec3{0.06f, 1.2f, 0.45f}, Color{0.85f, 0.88f, 0.92f, 1.0f},
        &knife);
    box(e, "knife_handle", Vec3{0.0f, 0.35f, 0.0f}, Vec3{0.12f, 0.5f, 0.2f}, Color{0.15f, 0.12f, 0.12f, 1.0f},
        &knife);
    return knife.add_component<Animator>(controller);
}

void build_confetti(Engine& e, Level_3_Conroller& ctl) {
    for (int k = -1; k <= 1; k += 2) {
        GameObject& g = e.create_object("confetti");
        g.transform().set_position(Vec3{static_cast<float>(k) * 2.0f, 3.0f, -12.0f});
        auto& p = g.add_component<ParticleSystem>();
        p.settings = ParticleSettings::confetti();
        p.settings.play_on_awake = false;
        ctl.confetti.push_back(p);
    }
}

}  // namespace

void build_tugofwar_scene(Engine& e) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    LevelHudOptions hud_options;
    hud_options.level_index = 2;
    hud_options.title = "Tug of war";
    hud_options.start = LevelStart::OwnPanel;
    hud_options.start_button = "btn_start";
    hud_options.t = 90.0f;
    const LevelHud hud = build_level_hud(e, hud_options);

    build_world(e);

    GameObject& assembly = e.create_object("Level_3_Conroller");
    auto& ctl = assembly.add_component<Level_3_Conroller>();
    // A team in the zone a little under half the time holds its ground, and 90 s settle any contest.
    ctl.rope_back_speed = 0.3f;
    ctl.rope_forward_speed = 0.25f;
    ctl.max_dist_rope_player = -6.0f;
    ctl.max_dist_rope_enemy = 6.0f;
    ctl.players = build_team(e, assembly, -1);
    ctl.enemies = build_team(e, assembly, 1);
    build_rope(e, assembly, ctl);
    ctl.knife = build_knife(e);
    build_confetti(e, ctl);

    GameObject& zone = e.create_object("Level_3_DeadZone");
    zone.transform().set_position(Vec3{0.0f, 1.0f, 0.0f});
    auto& trigger = zone.add_component<BoxCollider>();
    trigger.set_size(Vec3{k_platform_width + 6.0f, 2.0f, 2.0f * k_zone_half});
    trigger.set_trigger(true);
    zone.add_component<Level_3_DeadZone>();

    GameObject& cam = e.create_object("camera");
    cam.set_tag("MainCamera");
    // High behind the player's team and a little to the side, so that the leaning shows and both
    // teams of nine stay in the picture; it follows the rope's slide, so the winners stay in it too.
    cam.transform().set_position(Vec3{-6.0f, 17.0f, -29.0f});
    cam.transform().look_at(Vec3{0.0f, 0.0f, 2.0f});
    cam.add_component<Camera>().field_of_view = 60.0f;
    FollowTarget& follow = cam.add_component<FollowTarget>();
    follow.target = assembly;
    follow.speed = 3.0f;

    // The arrow panel, the start panel's button and its line of instructions.
    GameObject& panel_arrow = *build_tugofwar_bar(*hud.canvas).panel;
    // You pull in the middle of your team.
    PlayerMarkerLook marker;
    marker.ring_radius = 0.5f;
    marker.hud_canvas = &panel_arrow;
    build_player_marker(e, *ctl.players[4], marker);
    ctl.panel_arrow = panel_arrow;
    ctl.panel_win = *hud.winpanel;
    ctl.panel_lose = *hud.losepanel;
    auto& starter = hud.startpanel->add_component<Level_3_Start>();
    starter.panel_arrow = panel_arrow;
    starter.panel_start = *hud.startpanel;
    instruction_card(*hud.startpanel, "how_to_play", Rect{Vec2{0.0f, 170.0f}, Vec2{980.0f, 260.0f}},
                     "Tap to keep the arrow in the\ngreen box: your team pulls\nwhile it is inside.", 50);
    hud.ui->why_lost = [] { return std::string{"Pulled into the gap"}; };
    for (Button* b : hud.startpanel->get_components_in_children<Button>()) {
        if (b->game_object().name() == "btn_start") {
            Ref<Level_3_Start> ref = starter;
            b->on_click = [ref] {
                if (Level_3_Start* s = ref.get()) {
                    s->btn_start();
                }
            };
        }
    }

    GameObject& fallen = loss_banner(hud, "Your team fell");
    ctl.looseobj = fallen;
}

}  // namespace pp
