/*
 * Builds the marbles level: a sand pit with a rim and a goal, the prefab for the marbles, the
 * camera, and the throw bar with its button. The spawner has to exist before build_marbles_hud,
 * which fills its list of icons, and that HUD has to come before build_level_hud, because canvases
 * draw in the order they are created. The Throw button and the key work on the same barpwr
 * component. The marbles and their icons take their colours from one table, so the two match as
 * long as both go through it in order.
 */
#include "scenes/marbles_scene.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/character.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/signal_palette.h"
#include "engine/ui/ui_system.h"
#include "game/marbles/MarbleClack.h"
#include "game/marbles/ThrowKey.h"
#include "game/marbles/barpwr.h"
#include "game/marbles/lvl5cammove.h"
#include "game/marbles/lvl5marblectr.h"
#include "game/marbles/lvl5marbleinstant.h"
#include "game/shell/gamemanager.h"
#include "scenes/level_hud.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using L = MarblesLayout;
using ui_builder::Rect;

constexpr Color k_wood{0.62f, 0.42f, 0.26f, 1.0f};
constexpr Color k_pink{0.95f, 0.62f, 0.70f, 1.0f};
constexpr Color k_band_side{0.92f, 0.35f, 0.25f, 1.0f};
// Also the key by which the HUD's band loop tells the straight band from the side ones, so
// k_band_side must stay a different colour.
constexpr Color k_band_straight{0.2f, 0.78f, 0.38f, 1.0f};
// Glass marbles in a few bright colours, one after the other; each HUD icon wears its marble's.
constexpr std::array<Color, 5> k_marble_colors{
    Color{0.15f, 0.45f, 0.95f, 1.0f}, Color{0.95f, 0.25f, 0.3f, 1.0f}, Color{0.98f, 0.8f, 0.15f, 1.0f},
    Color{0.55f, 0.3f, 0.9f, 1.0f}, Color{0.2f, 0.85f, 0.75f, 1.0f}};

// A piece of scenery: a mesh in one colour, scaled by `scale`, and solid if asked.
GameObject& prop(Engine& e, const std::string& name, std::shared_ptr<const Mesh> mesh, const Vec3& at,
                 const Vec3& scale, Color color, bool solid = false) {
    GameObject& g = e.create_object(name);
    g.transform().set_position(at);
    g.transform().set_local_scale(scale);
    g.add_component<MeshRenderer>(std::move(mesh), Material::create(color));
    if (solid) {
        g.add_component<BoxCollider>();
    }
    return g;
}

// `size` is the full edge length, not half of it: the unit mesh is scaled by it.
GameObject& box(Engine& e, const std::string& name, const Vec3& at, const Vec3& size, Color color,
                bool solid = false) {
    return prop(e, name, Mesh::unit_box(), at, size, color, solid);
}

// Painted on the sand.
GameObject& disc(Engine& e, const std::string& name, const Vec3& at, float radius, Color color) {
    // The radius goes into the mesh and the scale stays 1, unlike the boxes, which are sized by
    // their scale.
    return prop(e, name, Mesh::cylinder(radius, 0.02f, 28), at, Vec3{1.0f}, color);
}

void build_world(Engine& e) {
    // Packed sand: a thick slab so that a fast marble cannot tunnel through it.
    GameObject& ground = prop(e, "ground", Mesh::plane(40.0f, 60.0f), Vec3{0.0f}, Vec3{1.0f},
                              Color{0.86f, 0.74f, 0.52f, 1.0f});
    ground.set_tag("ground");
    auto& slab = ground.add_component<BoxCollider>();
    slab.set_size(Vec3{40.0f, 2.0f, 60.0f});
    // Two units high and centred one unit down, so the top face is at y = 0, level with the
    // visible plane and with the marbles' shadow height.
    slab.set_center(Vec3{0.0f, -1.0f, 0.0f});

    // The pit's low wooden rim: a marble that runs wide stops against it.
    const float mid_z = 0.5f * (L::k_back_z + L::k_front_z);
    // The extra 0.6 covers the thickness of both end rims and closes the corners: 11 + 1.5 + 0.6 =
    // 13.1, centred on 4.75, runs from -1.8 to 11.3.
    const float length = L::k_front_z - L::k_back_z + 0.6f;
    for (int side = -1; side <= 1; side += 2) {
        // Half the rim's 0.3 width is added to the pit's half width, so the inner face lies
        // exactly on k_half_width: 3.15 - 0.15 = 3.
        box(e, side < 0 ? "rim_left" : "rim_right",
            Vec3{static_cast<float>(side) * (L::k_half_width + 0.15f), 0.2f, mid_z}, Vec3{0.3f, 0.4f, length},
            k_wood, true);
    }
    // The end rims fit between the side rims, from x = -3 to 3, and are likewise moved out by half
    // their thickness to keep the inner face on the layout's line.
    box(e, "rim_back", Vec3{0.0f, 0.2f, L::k_back_z - 0.15f}, Vec3{2.0f * L::k_half_width, 0.4f, 0.3f},
        k_wood, true);
    box(e, "rim_front", Vec3{0.0f, 0.2f, L::k_front_z + 0.15f}, Vec3{2.0f * L::k_half_width, 0.4f, 0.3f},
        k_wood, true);
    // Left without a collider, so a marble rolls over the line without a bump.
    box(e, "throwline", Vec3{0.0f, 0.005f, 0.35f}, Vec3{2.0f * L::k_half_width, 0.01f, 0.08f},
        Color{1, 1, 1, 1});

    // The goal: a dark hole in a white ring; its trigger sits on the sand.
    disc(e, "goal_ring", Vec3{0.0f, 0.004f, L::k_goal_z}, 0.62f, Color{0.97f, 0.97f, 0.95f, 1.0f});
    // Lies 0.004 higher than the ring: two discs of the same thickness at one height would share a
    // top face and flicker.
    disc(e, "goal_hole", Vec3{0.0f, 0.008f, L::k_goal_z}, 0.45f, Color{0.2f, 0.13f, 0.08f, 1.0f});
    GameObject& goal = e.create_object("goal");
    goal.set_tag("Finish");
    goal.transform().set_position(Vec3{0.0f, 0.0f, L::k_goal_z});
    auto& trigger = goal.add_component<SphereCollider>();
    // Smaller than the painted hole, yet it fits it: a marble of radius 0.2 rolling on the sand
    // overlaps this sphere once its centre is within 0.5, which is about 0.46 measured along the
    // ground, against the hole's 0.45.
    trigger.set_radius(L::k_goal_radius);
    trigger.set_trigger(true);

    // The playground around the pit, pink and green like a picture book.
    box(e, "back_wall", Vec3{0.0f, 3.0f, 16.0f}, Vec3{22.0f, 6.0f, 1.0f}, k_pink);
    // The wall's front face is at z = 15.5 and the stripes end at 15.46, just clear of it, so the
    // two surfaces do not fight for the same depth.
    for (int k = 0; k < 5; ++k) {
        box(e, "stripe", Vec3{-8.0f + 4.0f * static_cast<float>(k), 1.6f, 15.45f}, Vec3{2.0f, 3.2f, 0.02f},
            Color{0.38f, 0.72f, 0.55f, 1.0f});
    }
    for (int side = -1; side <= 1; side += 2) {
        box(e, side < 0 ? "wall_left" : "wall_right", Vec3{static_cast<float>(side) * 10.0f, 3.0f, 6.0f},
            Vec3{1.0f, 6.0f, 22.0f}, k_pink);
        GameObject& guard = e.create_object("guard");
        // Outside the pit: the rim's outer face is at 3.3, so a marble inside it does not meet the
        // guards.
        guard.transform().set_position(Vec3{static_cast<float>(side) * 3.9f, 0.0f, 10.0f});
        guard.transform().set_euler_angles(Vec3{0.0f, static_cast<float>(side) * 160.0f, 0.0f});
        build_character(e, guard,
                        CharacterLook::guard(side < 0 ? MaskSymbol::Triangle : MaskSymbol::Square, true));
    }
    // A low afternoon sun over the playground; the far walls fade into the haze.
    auto& sky = e.create_object("environment").add_component<Environment>();
    sky.fog_start = 30.0f;
    sky.fog_end = 90.0f;
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{55.0f, -25.0f, 0.0f});
    sun.add_component<Light>();

    // Player 456 stands at the throw line, beside the marble.
    GameObject& player = e.create_object("player");
    player.transform().set_position(Vec3{-0.95f, 0.0f, 0.3f});
    player.transform().set_euler_angles(Vec3{0.0f, 20.0f, 0.0f});
    CharacterLook me = CharacterLook::contestant(456);
    me.top = me.bottom = Color{0.1f, 0.55f, 0.45f, 1.0f};
    build_character(e, player, me);
}

// The count is held by a shared pointer, so copies of the factory go on from the same number
// instead of each starting again. A new call to marble_prefab starts at the first colour, which
// keeps a rebuilt scene in step with its icons.
Prefab marble_prefab() {
    auto made = std::make_shared<int>(0);
    return Prefab{"mrbl", [made](Engine& e) -> GameObject& {
                      GameObject& g = e.create_object("marble");
                      g.set_tag("marble");
                      // The count is read before it is raised, so the first marble takes entry 0
                      // and the sixth wraps round to it. Each marble has a material of its own,
                      // and the next one's colour leaves it alone.
                      auto material = Material::create(
                          k_marble_colors[static_cast<std::size_t>(*made) % k_marble_colors.size()]);
                      material->emission = 0.15f;
                      ++*made;
                      g.add_component<MeshRenderer>(Mesh::sphere(L::k_marble_radius, 14, 9), material);
                      auto& shadow = g.add_component<BlobShadow>();
                      shadow.radius = L::k_marble_radius * 1.1f;
                      shadow.ground_y = 0.0f;
                      auto& collider = g.add_component<SphereCollider>();
                      collider.set_radius(L::k_marble_radius);
                      collider.set_bounciness(0.3f);
                      collider.set_friction(0.6f);
                      auto& body = g.add_component<Rigidbody>();
                      body.set_mass(L::k_marble_mass);
                      // Held still from the start; otherwise gravity would pull the marble down to
                      // the sand as soon as it is made. It has to be made non-kinematic before a
                      // throw can move it.
                      body.set_kinematic(true);
                      // Rolling resistance on sand.
                      body.set_angular_drag(0.5f);
                      g.add_component<lvl5marblectr>();
                      auto& source = g.add_component<AudioSource>();
                      source.clip = MarbleClack::clip();
                      // Without this the clack would sound when the marble appears, before it has
                      // hit anything.
                      source.play_on_awake = false;
                      g.add_component<MarbleClack>().source = source;
                      return g;
                  }};
}

// Drawn under the level HUD, so that its start, win and lose panels cover the bar.
void build_marbles_hud(Engine& e, lvl5marbleinstant& spawner) {
    using namespace ui_builder;
    GameObject& root = canvas(e, "marbles_hud");
    GameObject& icons = element(
        root, "mrbimg", Rect{Vec2{0.0f, -230.0f}, Vec2{600.0f, 100.0f}, Vec2{0.5f, 1.0f}, Vec2{0.5f, 1.0f}});
    // Five icons would sit at -220, -110, 0, 110 and 220, centred on the row. The colour table is
    // indexed here without the prefab's wrap-around, so k_marbles must not exceed its length.
    for (int k = 0; k < lvl5marbleinstant::k_marbles; ++k) {
        GameObject& icon =
            panel(icons, "mrbimg" + std::to_string(k),
                  Rect{Vec2{-220.0f + 110.0f * static_cast<float>(k), 0.0f}, Vec2{80.0f, 80.0f}},
                  k_marble_colors[static_cast<std::size_t>(k)]);
        icon.get_component<Image>()->ellipse = true;
        // Pushed in the order of the colours, so an icon's place in the list is also the number of
        // the marble it stands for.
        spawner.mrbimg.push_back(icon);
    }

    // The bar: three force bands under the sweeping fill, and the marker riding along the track.
    const Rect bottom_row{Vec2{0.0f, 470.0f}, Vec2{700.0f, 110.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}};
    GameObject& track = panel(root, "powerbar", bottom_row, Color{0.1f, 0.1f, 0.16f, 0.9f});
    track.get_component<Image>()->corner_radius = 20.0f;
    // The bar's left end as seen from the track's centre. Adding it turns a distance along the bar
    // into the x of a child placed from the centre.
    const float left = -barpwr::k_track * 0.5f;
    struct Band {
        const char* name;
        float from;
        float to;
        Color color;
        const char* caption;
    };
    // The bands meet without a gap from 0 to 660, and these limits must be changed together to
    // keep it so. For the straight band the width is 396 - 264 = 132 and the centre 330 along the
    // bar.
    for (const Band& b : {Band{"band_left", 0.0f, 264.0f, k_band_side, "LEFT"},
                          Band{"band_straight", 264.0f, 396.0f, k_band_straight, "STRAIGHT"},
                          Band{"band_right", 396.0f, 660.0f, k_band_side, "RIGHT"}}) {
        const float w = b.to - b.from;
        GameObject& band =
            panel(track, b.name, Rect{Vec2{left + b.from + 0.5f * w, 0.0f}, Vec2{w, 70.0f}},
                  signal_colour(e, b.color, b.color == k_band_straight ? Signal::Go : Signal::Stop));
        label(band, std::string(b.name) + "_caption", Rect{Vec2{0.0f, 75.0f}, Vec2{w, 50.0f}}, b.caption, 34);
    }
    // The line to aim for: a straight throw this close to it holds the hole.
    const float aim_width = 2.0f * 18.0f;
    GameObject& aim = panel(track, "band_aim", Rect{Vec2{left + barpwr::k_aim, 0.0f}, Vec2{aim_width, 70.0f}},
                            Color{0.75f, 1.0f, 0.8f, 1.0f});
    aim.get_component<Image>()->outline_width = 3.0f;
    // Mostly transparent, so the bands and the aim line stay visible under the sweep.
    GameObject& bar_object =
        panel(track, "barpwr", Rect{Vec2{0.0f}, Vec2{barpwr::k_track, 70.0f}}, Color{1.0f, 1.0f, 1.0f, 0.3f});
    Image& fill = *bar_object.get_component<Image>();
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0.0f);
    fill.raycast_target = false;
    auto& bar = bar_object.add_component<barpwr>();
    // Anchored to the bar's left end, so its x is simply the distance along the bar, with no
    // offset from the centre. At 120 high it stands out 25 units above and below the 70-unit bar.
    GameObject& marker =
        panel(bar_object, "rec", Rect{Vec2{0.0f}, Vec2{22.0f, 120.0f}, Vec2{0.0f, 0.5f}, Vec2{0.0f, 0.5f}},
              Color{1.0f, 1.0f, 1.0f, 1.0f});
    marker.get_component<Image>()->corner_radius = 8.0f;
    bar.rec = marker.get_component<RectTransform>();

    // The button's callback keeps a Ref instead of a plain reference and does nothing if the bar
    // is gone by the time of the tap.
    Ref<barpwr> ref = bar;
    button(
        root, "multicoins",
        // Above the bottom banner's strip.
        Rect{Vec2{0.0f, k_controls_bottom + 100.0f}, Vec2{520.0f, 180.0f}, Vec2{0.5f, 0.0f},
             Vec2{0.5f, 0.0f}},
        "Throw",
        [ref] {
            if (barpwr* b = ref.get()) {
                // The age of the event goes along with the throw, so the bar learns when the tap
                // came and not just that it came.
                b->multicoins(b->game_object().engine().system<UiSystem>().event_age());
            }
        },
        Color{0.95f, 0.2f, 0.45f, 1.0f});
    root.add_component<ThrowKey>().bar = bar;
}

}  // namespace

void build_marbles_scene(Engine& e) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    build_world(e);

    GameObject& spot = e.create_object("lvl5marbleinstant");
    spot.transform().set_position(Vec3{0.0f, L::k_spawn_height, 0.0f});
    auto& spawner = spot.add_component<lvl5marbleinstant>();
    spawner.mrbl = marble_prefab();

    GameObject& cam = e.create_object("lvl5cammove");
    cam.set_tag("MainCamera");
    cam.transform().set_position(Vec3{0.0f, 2.7f, -3.3f});
    // Tilted 24 degrees down from 2.7 up, the view's centre meets the sand about 6.1 units ahead,
    // near z = 2.8, between the throw line and the goal.
    cam.transform().set_euler_angles(Vec3{24.0f, 0.0f, 0.0f});
    cam.add_component<Camera>().field_of_view = 62.0f;
    cam.add_component<lvl5cammove>();

    build_marbles_hud(e, spawner);
    // `t` and `title_y` are not set here, so the countdown starts at 65 and the title keeps its
    // usual height.
    LevelHudOptions hud_options;
    hud_options.level_index = 5;
    hud_options.title = "Marbles";
    hud_options.start = LevelStart::CountdownOnly;
    const LevelHud hud = build_level_hud(e, hud_options);
    instruction_card(*hud.startpanel, "start_hint", Rect{Vec2{0.0f, 150.0f}, Vec2{1000.0f, 200.0f}},
                     "Tap Throw (or Space) while the marker\nis on the bright line in the green band.", 46);
    // Worked out when it is asked for, because the time left is not known while the scene is
    // built. With `t` at 0 the answer is "Out of time"; with 12 seconds left, or with no UiManager
    // any more, it is "Out of marbles".
    hud.ui->why_lost = [ui = Ref<UiManager>(*hud.ui)] {
        return std::string{ui && ui->t <= 0.0f ? "Out of time" : "Out of marbles"};
    };
}

}  // namespace pp
