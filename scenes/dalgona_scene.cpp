#include "scenes/dalgona_scene.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/character.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/dalgona/CandySounds.h"
#include "game/dalgona/Level_5_boxControl.h"
#include "game/dalgona/Level_5_cam.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/Level_5_timer.h"
#include "game/shell/HideWhen.h"
#include "game/shell/gamemanager.h"
#include "scenes/dalgona_candy.h"
#include "scenes/level_hud.h"
#include "scenes/rate_popup.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using ui_builder::Rect;

constexpr int k_box_layer = 8;
// The bottom banner ad's strip (162 reference units) and a margin: the level's own controls stay above it.
constexpr float k_above_banner = 200.0f;
constexpr float k_box_size = 5.0f;
constexpr float k_box_spacing = 6.0f;
constexpr float k_candy_y = 0.16f;
// The camera looks down at the table at this pitch and keeps it while it moves to a box.
constexpr float k_pitch = 60.0f;
constexpr float k_floor_y = -0.9f;
constexpr Vec3 k_player_at{0.0f, k_floor_y, 9.5f};
constexpr Vec3 k_enemy_at{3.5f, k_floor_y, 11.5f};

constexpr CandyShape k_shapes[] = {CandyShape::Circle, CandyShape::Triangle, CandyShape::Star,
                                   CandyShape::Umbrella};

GameObject& block(Engine& e, const std::string& name, GameObject* parent, const Vec3& at, const Vec3& size,
                  Color color) {
    GameObject& g = e.create_object(name, parent);
    g.transform().set_local_position(at);
    g.transform().set_local_scale(size);
    g.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(color));
    return g;
}

// The table's top lies inside the rim, which is wider and higher, so from every camera it is
// hidden; drawn, it cost as many pixels as the rest of the room. The sides keep their corners and
// normals, so they look as before.
MeshPtr topless_box(const Vec3& size) {
    auto m = Mesh::box(size);
    const float top = size.y * 0.5f;
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        const auto at_top = [&](std::size_t k) { return m->vertices[m->indices[i + k]].position.y == top; };
        if (!(at_top(0) && at_top(1) && at_top(2))) {
            kept.insert(kept.end(), m->indices.begin() + static_cast<std::ptrdiff_t>(i),
                        m->indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    }
    m->indices = std::move(kept);
    m->changed();
    return m;
}

// Where a camera at `k_pitch` stands to look at `target` from `distance` away.
Vec3 view_from(const Vec3& target, float distance) {
    const Vec3 forward = quat_from_euler(Vec3{k_pitch, 0.0f, 0.0f}) * Vec3{0.0f, 0.0f, 1.0f};
    return target - forward * distance;
}

void build_room(Engine& e) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{55.0f, -25.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 30.0f;
    env.fog_end = 90.0f;

    // The boxes stand on a low wooden stage; the floor and the figures are below it. Meshes are
    // drawn in the order they were made: the floor's after the table's, so the floor under the
    // table fails the depth test instead of being shaded.
    auto table_mesh = topless_box(Vec3{13.0f, -k_floor_y, 13.0f});
    GameObject& floor = e.create_object("floor");
    floor.transform().set_position(Vec3{0.0f, k_floor_y, 0.0f});
    floor.add_component<MeshRenderer>(Mesh::plane(60.0f, 60.0f),
                                      Material::create(Color{0.52f, 0.74f, 0.68f, 1}));
    GameObject& table = e.create_object("table");
    table.transform().set_position(Vec3{0.0f, k_floor_y * 0.5f, 0.0f});
    table.add_component<MeshRenderer>(std::move(table_mesh), Material::create(Color{0.82f, 0.62f, 0.42f, 1}));
    block(e, "table_rim", nullptr, Vec3{0.0f, -0.02f, 0.0f}, Vec3{13.3f, 0.06f, 13.3f},
          Color{0.62f, 0.42f, 0.26f, 1});
    // Pink walls with green bands, like the rest of the playground.
    const Color pink{0.95f, 0.62f, 0.70f, 1.0f};
    const Color green{0.38f, 0.72f, 0.55f, 1.0f};
    block(e, "back_wall", nullptr, Vec3{0.0f, 4.0f, 16.0f}, Vec3{40.0f, 10.0f, 1.0f}, pink);
    block(e, "back_band", nullptr, Vec3{0.0f, 1.0f, 15.45f}, Vec3{40.0f, 1.2f, 0.05f}, green);
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * 16.0f;
        block(e, side < 0 ? "wall_left" : "wall_right", nullptr, Vec3{x, 4.0f, 0.0f},
              Vec3{1.0f, 10.0f, 40.0f}, pink);
        block(e, "side_band", nullptr, Vec3{x - static_cast<float>(side) * 0.55f, 1.0f, 0.0f},
              Vec3{0.05f, 1.2f, 40.0f}, green);
    }
}

// The player 456 behind the table, facing it, and the guard who watches them.
void build_figures(Engine& e) {
    GameObject& player = e.create_object("player");
    player.set_tag("Player");
    player.transform().set_position(k_player_at);
    player.transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
    CharacterLook me = CharacterLook::contestant(456);
    me.top = me.bottom = Color{0.1f, 0.55f, 0.45f, 1.0f};
    build_character(e, player, me);

    GameObject& enemy = e.create_object("enemy");
    enemy.set_tag("enemy");
    enemy.transform().set_position(k_enemy_at);
    const Vec3 to_player = k_player_at - k_enemy_at;
    enemy.transform().set_euler_angles(Vec3{0.0f, glm::degrees(std::atan2(to_player.x, to_player.z)), 0.0f});
    build_character(e, enemy, CharacterLook::guard(MaskSymbol::Triangle, true));

    // Two more guards at the back wall.
    for (int side = -1; side <= 1; side += 2) {
        GameObject& guard = e.create_object("guard");
        guard.transform().set_position(Vec3{static_cast<float>(side) * 8.0f, k_floor_y, 14.0f});
        guard.transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
        build_character(e, guard, CharacterLook::guard(side < 0 ? MaskSymbol::Circle : MaskSymbol::Square));
    }
}

// The result poses: in front of the cheering player, and before the enemy's pistol.
void build_camera_poses(Engine& e, Level_5_cam& cam) {
    GameObject& win = e.create_object("win_cam_pos");
    win.transform().set_position(k_player_at + Vec3{0.0f, 1.7f, -4.2f});
    win.transform().set_euler_angles(Vec3{8.0f, 0.0f, 0.0f});
    cam.win_cam_pos = win;
    GameObject& lose = e.create_object("lose_cam_pos");
    const Vec3 facing = glm::normalize(k_player_at - k_enemy_at);
    lose.transform().set_position(k_enemy_at + facing * 4.8f + Vec3{0.0f, 1.7f, 0.0f});
    lose.transform().set_euler_angles(Vec3{6.0f, glm::degrees(std::atan2(-facing.x, -facing.z)), 0.0f});
    cam.lose_cam_pos = lose;
}

struct BoxParts {
    GameObject* box = nullptr;
    Level_5_boxControl* control = nullptr;
};

// A red tin on the table with its lid on and a candy of every shape inside, one drawn at start.
BoxParts build_box(Engine& e, int index, const Vec3& at, Camera& cam, const DalgonaCandyOptions& candy) {
    const std::string n = std::to_string(index + 1);
    GameObject& box = e.create_object("box" + n);
    box.transform().set_position(at);
    box.set_layer(k_box_layer);
    auto& collider = box.add_component<BoxCollider>();
    collider.set_size(Vec3{k_box_size, 0.7f, k_box_size});
    collider.set_center(Vec3{0.0f, 0.35f, 0.0f});
    const Color tin{0.78f, 0.14f, 0.2f, 1.0f};
    const float h = k_box_size * 0.5f;
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side) * (h - 0.05f);
        block(e, "box_wall", &box, Vec3{s, 0.3f, 0.0f}, Vec3{0.1f, 0.6f, k_box_size}, tin);
        block(e, "box_wall", &box, Vec3{0.0f, 0.3f, s}, Vec3{k_box_size, 0.6f, 0.1f}, tin);
    }
    auto& control = box.add_component<Level_5_boxControl>();
    GameObject& seat = e.create_object("candy_seat", &box);
    seat.transform().set_local_position(Vec3{0.0f, k_candy_y, 0.0f});
    for (const CandyShape shape : k_shapes) {
        DalgonaCandyOptions o = candy;
        o.shape = shape;
        control.list_control_dalgona.push_back(build_dalgona_candy(e, seat, o));
    }

    GameObject& cover = e.create_object("box_cover", &box);
    cover.transform().set_local_position(Vec3{0.0f, 0.66f, 0.0f});
    cover.add_component<MeshRenderer>(Mesh::box(Vec3{k_box_size + 0.2f, 0.12f, k_box_size + 0.2f}),
                                      Material::create(tin));
    // A plain lid: the candy inside is drawn at random, so a lid tells nothing of it.
    control.box_cover = cover;
    GameObject& cover_to = e.create_object("cover_pos_to_move", &box);
    // Off the box toward the table's edge, where it stays out of the result views.
    const float outward = at.x < 0.0f ? -1.0f : 1.0f;
    cover_to.transform().set_local_position(Vec3{outward * (k_box_size + 0.4f), 0.3f, 0.0f});
    control.cover_pos_to_move = cover_to;
    GameObject& cam_to = e.create_object("cam_pos", &box);
    cam_to.transform().set_position(view_from(at + Vec3{0.0f, k_candy_y, 0.1f}, 8.0f));
    control.cam_pos = cam_to;
    control.cam = cam;
    control.ease = Ease::InOutSine;
    return BoxParts{&box, &control};
}

Prefab confetti_prefab() {
    return Prefab{"particleprefab", [](Engine& e) -> GameObject& {
                      GameObject& g = e.create_object("particleprefab");
                      ParticleSettings s = ParticleSettings::confetti();
                      g.add_component<ParticleSystem>().settings = s;
                      e.destroy(g, 6.0f);
                      return g;
                  }};
}

struct Panels {
    GameObject* txt_choose_case = nullptr;
    GameObject* panel_timer = nullptr;
};

// The level's own panels, on a canvas drawn under the shell's result panels.
Panels build_panels(Engine& e) {
    using namespace ui_builder;
    Panels p;
    GameObject& root = canvas(e, "dalgona_ui");
    const Rect choose{Vec2{0.0f, k_above_banner + 100.0f}, Vec2{1000.0f, 150.0f}, Vec2{0.5f, 0.0f},
                      Vec2{0.5f, 0.0f}};
    GameObject& msg = panel(root, "txt_choose_case", choose, Color{0.08f, 0.08f, 0.14f, 0.8f});
    msg.get_component<Image>()->corner_radius = 40.0f;
    msg.get_component<Image>()->raycast_target = false;
    label(msg, "txt_choose_case_text", Rect{Vec2{0.0f}, Vec2{960.0f, 130.0f}}, "Tap a box to pick your candy",
          56);
    p.txt_choose_case = &msg;

    GameObject& timer_panel = stretch(root, "panel_timer");
    p.panel_timer = &timer_panel;
    return p;
}

// The countdown panel: the count, the guide, the carving sign, and the start button.
Level_5_timer& build_countdown(GameObject& timer_panel, const LevelHud& hud) {
    using namespace ui_builder;
    auto& countdown = timer_panel.add_component<Level_5_timer>();
    countdown.total_time = 40.0f;
    countdown.max_time = 1.0f;
    GameObject& clock =
        panel(timer_panel, "timer_bg",
              // Top left under the tries, clear of the pause button in the top right.
              Rect{Vec2{-380.0f, -330.0f}, Vec2{220.0f, 220.0f}, Vec2{0.5f, 1.0f}, Vec2{0.5f, 1.0f}},
              Color{0.08f, 0.08f, 0.14f, 0.85f});
    clock.get_component<Image>()->ellipse = true;
    clock.get_component<Image>()->raycast_target = false;
    countdown.text_timer = label(clock, "text_timer", Rect{Vec2{0.0f}, Vec2{200.0f, 140.0f}}, "", 100);
    GameObject& guide = panel(
        timer_panel, "guide",
        Rect{Vec2{0.0f, k_above_banner + 330.0f}, Vec2{980.0f, 200.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}},
        Color{0.08f, 0.08f, 0.14f, 0.85f});
    guide.get_component<Image>()->corner_radius = 40.0f;
    label(guide, "guide_text", Rect{Vec2{0.0f}, Vec2{930.0f, 200.0f}},
          "Hold to carve along the line, let go before the needle shakes", 54);
    countdown.guide = guide;
    GameObject& anim_panel = panel(
        timer_panel, "animpanel",
        Rect{Vec2{0.0f, k_above_banner + 110.0f}, Vec2{560.0f, 120.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}},
        Color{0.95f, 0.2f, 0.45f, 0.85f});
    anim_panel.get_component<Image>()->corner_radius = 60.0f;
    anim_panel.get_component<Image>()->raycast_target = false;
    label(anim_panel, "animpanel_text", Rect{Vec2{0.0f}, Vec2{520.0f, 100.0f}}, "Carving...", 60);
    anim_panel.set_active(false);
    countdown.animpanel = anim_panel;
    countdown.lose_panel = *hud.losepanel;
    countdown.InGame_panel = timer_panel;

    Ref<Level_5_timer> timer_ref = countdown;
    Button& start = button(
        timer_panel, "btn_start_game",
        Rect{Vec2{0.0f, k_above_banner + 110.0f}, Vec2{520.0f, 170.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}},
        "Start",
        [timer_ref] {
            if (Level_5_timer* t = timer_ref.get()) {
                t->btn_start_game();
            }
        },
        Color{0.15f, 0.7f, 0.35f, 1.0f});
    countdown.btn_start = start.game_object();
    return countdown;
}

// The chosen candy's scratch and crack.
void build_sounds(Engine& e) {
    GameObject& sounds_object = e.create_object("dalgona_sounds");
    auto& sounds = sounds_object.add_component<CandySounds>();
    auto& scratch = sounds_object.add_component<AudioSource>();
    scratch.clip = CandySounds::scratch_clip();
    scratch.loop = true;
    scratch.play_on_awake = false;
    scratch.volume = 0.6f;
    sounds.scratch = scratch;
    auto& crack = sounds_object.add_component<AudioSource>();
    crack.clip = CandySounds::crack_clip();
    crack.play_on_awake = false;
    sounds.crack = crack;
    auto& warn = sounds_object.add_component<AudioSource>();
    warn.clip = CandySounds::warn_clip();
    warn.play_on_awake = false;
    sounds.warn = warn;
}

}  // namespace

void build_dalgona_scene(Engine& e) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    const Panels panels = build_panels(e);
    LevelHudOptions hud_options;
    hud_options.level_index = 4;
    hud_options.title = "Dalgona";
    hud_options.start = LevelStart::OwnPanel;
    hud_options.start_button.clear();
    const LevelHud hud = build_level_hud(e, hud_options);
    // The level opens on the boxes; its own countdown panel starts it.
    hud.startpanel->set_active(false);

    build_figures(e);
    // The player and the enemy stand past the table, where a view down onto the candy would cut
    // them off at its top edge: they show only once the camera looks up from the table.
    for (const char* figure : {"player", "enemy"}) {
        GameObject* g = e.find_by_name(figure);
        HideWhen& away = e.create_object(std::string(figure) + "_while_carving").add_component<HideWhen>();
        away.target = *g;
        away.shrink = true;
        away.condition = [] {
            const Camera* c = Camera::main();
            return c && c->transform().euler_angles().x > 40.0f && c->transform().euler_angles().x < 90.0f;
        };
    }

    GameObject& cam_object = e.create_object("Level_5_cam");
    cam_object.set_tag("MainCamera");
    cam_object.transform().set_position(view_from(Vec3{0.0f, 0.0f, 2.0f}, 25.0f));
    cam_object.transform().set_euler_angles(Vec3{k_pitch, 0.0f, 0.0f});
    auto& camera = cam_object.add_component<Camera>();
    camera.field_of_view = 60.0f;
    camera.background = Color{0.95f, 0.78f, 0.82f, 1.0f};
    auto& cam = cam_object.add_component<Level_5_cam>();
    // Slow to leave, so the carved or shattered candy stays in view a moment.
    cam.ease = Ease::InQuart;
    build_camera_poses(e, cam);

    auto& countdown = build_countdown(*panels.panel_timer, hud);

    // The controller, its boxes and the result panels.
    GameObject& controller_object = e.create_object("Level_5_controller");
    auto& controller = controller_object.add_component<Level_5_controller>();
    controller.active = true;
    controller.cam = camera;
    controller.box_layer = LayerMask::layer(k_box_layer);
    controller.win_panel = *hud.winpanel;
    controller.lose_panel = *hud.losepanel;
    controller.particleprefab = confetti_prefab();

    build_sounds(e);

    std::vector<BoxParts> boxes;
    const DalgonaCandyOptions candy;
    for (int k = 0; k < 4; ++k) {
        const Vec3 at{(k % 2 == 0 ? -0.5f : 0.5f) * k_box_spacing, 0.0f,
                      (k < 2 ? 0.5f : -0.5f) * k_box_spacing};
        boxes.push_back(build_box(e, k, at, camera, candy));
    }
    // Meshes are drawn in the order they were made: the boxes' floors, the table and the floor come
    // after the candies, so what lies under a candy fails the depth test instead of being shaded.
    const auto box_floor = Mesh::box(Vec3{k_box_size, 0.1f, k_box_size});
    const auto cream = Material::create(Color{0.9f, 0.88f, 0.82f, 1});
    build_room(e);
    for (const BoxParts& b : boxes) {
        GameObject& base = e.create_object("box_base", b.box);
        base.transform().set_local_position(Vec3{0.0f, 0.05f, 0.0f});
        base.add_component<MeshRenderer>(box_floor, cream);
        for (const BoxParts& other : boxes) {
            if (other.box != b.box) {
                b.control->other_boxes.push_back(*other.box);
            }
        }
        b.control->txt_choose_case = *panels.txt_choose_case;
        b.control->panel_timer = *panels.panel_timer;
    }

    // The countdown panel waits hidden until a lid is off.
    panels.panel_timer->set_active(false);

    // Shown with the lose panel when the candy breaks.
    GameObject& broken = loss_banner(hud, "The candy cracked");
    countdown.looseobj = broken;
    hud.ui->why_lost = [timer = Ref<Level_5_timer>(countdown)] {
        return std::string{timer && timer->total_time <= 0.0f ? "Out of time"
                                                              : "Held the needle too long"};
    };

    build_rate_popup(*hud.canvas, *hud.winpanel, controller);
}

}  // namespace pp
