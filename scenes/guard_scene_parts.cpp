/*
 * Builds what the three guard-day scenes share: the field, the shootable people, the on-screen
 * interface, the camera rig with its rifle, and the sounds. A scene calls build_hud first, because
 * the Hud it returns holds the pointers that wire_day, build_switcher and wire_scope pass on to
 * the day's manager, the buttons and the scope script. build_rig comes before wire_scope in the
 * same way, as it supplies the camera and the rifle. People and scope are tied together by
 * k_character_layer, which build_shootable sets and wire_scope aims at.
 */
#include "scenes/guard_scene_parts.h"

#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/guard/GuardDay.h"
#include "game/guard/LosersLeft.h"
#include "game/guard/SceneManagment.h"
#include "game/guard/SniperScope.h"
#include "game/guard/TouchArea.h"
#include "game/shell/sound_bank.h"
#include "scenes/pause_menu.h"
#include "scenes/ui_builder.h"

namespace pp::guard_scene {

namespace {

using ui_builder::Rect;

const Color k_dim{0.02f, 0.03f, 0.08f, 0.72f};
const Color k_go{0.15f, 0.7f, 0.35f, 1.0f};

// No offset and no extra size, with anchors at opposite corners, so the element covers its whole
// parent at any screen size.
Rect full() {
    return Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}};
}
Rect centre(float x, float y, float w, float h) {
    return Rect{Vec2{x, y}, Vec2{w, h}};
}
// Anchored to the middle of the parent's top edge, so y is negative going down and gives the
// element's middle: y -55 with height 90 covers -10 to -100.
Rect top(float x, float y, float w, float h) {
    return Rect{Vec2{x, y}, Vec2{w, h}, Vec2{0.5f, 1.0f}, Vec2{0.5f, 1.0f}};
}

// A picture element that lets the pointer through to the drag area below.
GameObject& see_through(GameObject& parent, const std::string& name, const Rect& r, Color c) {
    // The Image is used unchecked here and by the callers, so this relies on panel always giving
    // its object one.
    GameObject& g = ui_builder::panel(parent, name, r, c);
    g.get_component<Image>()->raycast_target = false;
    return g;
}

void build_scope_overlay(GameObject& scope) {
    // A black ring around a round view: an ellipse drawn as a border far wider than the screen.
    constexpr float view = 1000.0f;
    constexpr float border = 1500.0f;
    // The size is 1000 + 2 * 1500 = 4000, so a border of 1500 on each side leaves exactly the
    // 1000-wide round view open. Change view or border and the ring follows.
    GameObject& ring =
        see_through(scope, "scope_ring", centre(0.0f, 0.0f, view + 2.0f * border, view + 2.0f * border),
                    Color{0.0f, 0.0f, 0.0f, 1.0f});
    Image& ring_image = *ring.get_component<Image>();
    ring_image.ellipse = true;
    ring_image.outline_width = border;
    // Slightly larger than the view: the rim's outer radius is 504 and its 14 of width reach in to
    // 490, which covers the ring's inner edge at 500.
    GameObject& rim = see_through(scope, "scope_rim", centre(0.0f, 0.0f, view + 8.0f, view + 8.0f),
                                  Color{0.15f, 0.15f, 0.15f, 1.0f});
    rim.get_component<Image>()->ellipse = true;
    rim.get_component<Image>()->outline_width = 14.0f;
    const Color hair{0.05f, 0.05f, 0.05f, 0.9f};
    see_through(scope, "crosshair_h", centre(0.0f, 0.0f, view, 4.0f), hair);
    see_through(scope, "crosshair_v", centre(0.0f, 0.0f, 4.0f, view), hair);
    // Thick posts toward the centre, as on a real reticle.
    see_through(scope, "post_left", centre(-380.0f, 0.0f, 240.0f, 14.0f), hair);
    // Centred 380 out and 240 long, each post runs from 260 to 500, ending at the edge of the view
    // and leaving the middle free for the hair lines and the dot.
    see_through(scope, "post_right", centre(380.0f, 0.0f, 240.0f, 14.0f), hair);
    see_through(scope, "post_bottom", centre(0.0f, -380.0f, 14.0f, 240.0f), hair);
    GameObject& dot =
        see_through(scope, "crosshair_dot", centre(0.0f, 0.0f, 14.0f, 14.0f), Color{0.95f, 0.1f, 0.1f, 1.0f});
    dot.get_component<Image>()->ellipse = true;
}

}  // namespace

// Creates the canvas and returns pointers into it; the Hud owns nothing. Panels that belong to a
// later moment start inactive, and only the start panel is showing. The buttons on the end menus
// and the way back from the start are added afterwards by build_switcher.
Hud build_hud(Engine& e, const std::string& how_to, std::function<void()> on_start) {
    using namespace ui_builder;
    Hud hud;
    GameObject& root = canvas(e, "guardcanvas");
    hud.canvas = &root;
    // The drag area takes every press that no button takes.
    GameObject& touch = panel(root, "fixedtouch", full(), Color{0.0f, 0.0f, 0.0f, 0.0f});
    hud.touch = &touch.add_component<TouchArea>();
    // The scope was tuned on a 960-pixel-tall window; on any other the same share of the screen
    // turns it as far.
    hud.touch->reference_height = 960.0f;

    GameObject& scope = stretch(root, "Scope");
    build_scope_overlay(scope);
    scope.set_active(false);
    hud.scope = &scope;

    // Above the tally under it: the two never share a pixel.
    hud.day = &label(root, "Day", top(0.0f, -55.0f, 760.0f, 90.0f), "Day 1", 62);
    hud.day->outline_width = 3.0f;

    // Covers -115 to -315 from the top, just below the day label, which ends at -100. The first
    // day's scene hands this window to its manager; the other two leave it hidden and use the
    // tally from wire_day.
    GameObject& window = see_through(root, "RemainingWindow", top(0.0f, -215.0f, 760.0f, 200.0f),
                                     Color{0.45f, 0.02f, 0.06f, 0.82f});
    window.get_component<Image>()->corner_radius = 30.0f;
    label(window, "losers_caption", Rect{Vec2{-200.0f, 45.0f}, Vec2{340.0f, 70.0f}}, "Losers", 44);
    hud.losers_total =
        &label(window, "LosersTotal", Rect{Vec2{-200.0f, -35.0f}, Vec2{200.0f, 100.0f}}, "0", 80);
    label(window, "remaining_caption", Rect{Vec2{200.0f, 45.0f}, Vec2{340.0f, 70.0f}}, "Left to shoot", 44);
    hud.remaining_losers = &label(window, "RemainingLosers", Rect{Vec2{200.0f, -35.0f}, Vec2{200.0f, 100.0f}},
                                  "0", 80, Color{1.0f, 0.85f, 0.3f, 1.0f});
    window.set_active(false);
    hud.remaining_window = &window;

    GameObject& start = panel(root, "startpanel", full(), k_dim);
    hud.start_title = &label(start, "start_title", centre(0.0f, 420.0f, 1040.0f, 160.0f), "Guard duty", 80);
    label(start, "start_how_to", centre(0.0f, 120.0f, 980.0f, 360.0f), how_to, 54);
    Ref<GameObject> start_ref = start;
    button(
        start, "TapToStart", centre(0.0f, -250.0f, 560.0f, 170.0f), "Start",
        [start_ref, on_start] {
            // The panel is switched off before on_start runs, and an inactive panel ignores the
            // press, so a second press cannot start the day twice.
            if (GameObject* s = start_ref.get(); s && s->active_self()) {
                s->set_active(false);
                on_start();
            }
        },
        k_go);
    hud.start_panel = &start;
    // Someone who came in by mistake can go back from the start.
    hud.back_from_start = &element(start, "back_slot", centre(0.0f, -470.0f, 600.0f, 150.0f));

    GameObject& success = panel(root, "SuccesMenu", full(), k_dim);
    label(success, "success_title", centre(0.0f, 320.0f, 1000.0f, 200.0f), "Day complete", 96,
          Color{0.5f, 1.0f, 0.6f, 1.0f});
    success.set_active(false);
    hud.success_menu = &success;
    GameObject& failed = panel(root, "FailedMenu", full(), Color{0.35f, 0.0f, 0.0f, 0.65f});
    label(failed, "failed_title", centre(0.0f, 320.0f, 1000.0f, 200.0f), "Failed", 110);
    label(failed, "failed_why", centre(0.0f, 170.0f, 1000.0f, 100.0f), "You shot someone who was not marked.",
          48);
    failed.set_active(false);
    hud.failed_menu = &failed;
    // The top right corner, clear of the day's title and the tally under it.
    build_pause_menu(e, root, Rect{Vec2{-70.0f, -90.0f}, Vec2{110.0f, 110.0f}, Vec2{1.0f}, Vec2{1.0f}});
    return hud;
}

// Needs a Hud filled by build_hud, since the canvas is used unchecked. tally adds a count of the
// losers left, and a non-empty waiting_text adds a line of advice; the first day takes only the
// advice, the second both, the third only the count.
void wire_day(GuardDay& day, const Hud& hud, int day_of_three, bool tally, const std::string& waiting_text) {
    using namespace ui_builder;
    day.Day = hud.day;
    day.SuccesMenu = hud.success_menu;
    day.FailedMenu = hud.failed_menu;
    day.day_of_three = day_of_three;
    // What the manager writes at its start, already before it.
    if (hud.day) {
        hud.day->text = "Day " + std::to_string(day_of_three) + " of 3";
    }
    if (hud.start_title) {
        hud.start_title->text = "Guard duty: day " + std::to_string(day_of_three) + " of 3";
    }
    if (!tally && waiting_text.empty()) {
        return;
    }
    GameObject& root = *hud.canvas;
    // The component sits on an element of its own rather than on the boxes it is given, so it
    // stays active while both of them are hidden.
    LosersLeft& left = element(root, "losers_left_tally", full()).add_component<LosersLeft>();
    left.day = day;
    if (tally) {
        // Covers -110 to -190, in the place where the first day has its loser window; a day should
        // show one or the other.
        GameObject& back = see_through(root, "losers_left_back", top(0.0f, -150.0f, 560.0f, 80.0f),
                                       Color{0.45f, 0.02f, 0.06f, 0.82f});
        back.get_component<Image>()->corner_radius = 24.0f;
        Text& count = label(back, "LosersLeft", Rect{Vec2{0.0f}, Vec2{560.0f, 80.0f}}, "Losers left: 0", 46);
        left.count = count;
        left.box = back;
        back.set_active(false);
    }
    if (!waiting_text.empty()) {
        // Under the count, or under the first day's loser window.
        const float y = tally ? -245.0f : -355.0f;
        // With the tally the line covers -210 to -280, clear of the tally's end at -190. Without
        // it the line covers -320 to -390, clear of the loser window's end at -315.
        GameObject& wait =
            see_through(root, "waiting_for_you", top(0.0f, y, 900.0f, 70.0f), Color{0.0f, 0.0f, 0.0f, 0.6f});
        wait.get_component<Image>()->corner_radius = 20.0f;
        label(wait, "waiting_text", Rect{Vec2{0.0f}, Vec2{900.0f, 70.0f}}, waiting_text, 40,
              Color{1.0f, 0.9f, 0.4f, 1.0f});
        left.waiting = wait;
        wait.set_active(false);
    }
}

// Fills the end menus and the start panel's back slot with buttons, so it must run after
// build_hud. The callbacks hold a Ref to the SceneManagment and check it at each press instead of
// keeping a bare reference.
SceneManagment& build_switcher(Engine& e, const Hud& hud, const std::string& target_scene, bool third_day) {
    using namespace ui_builder;
    SceneManagment& sm = e.create_object("SceneManagment").add_component<SceneManagment>();
    sm.TargetScene = target_scene;
    sm.Gameplay3 = third_day;
    Ref<SceneManagment> ref = sm;
    auto reload = [ref] {
        if (SceneManagment* s = ref.get())
            s->ReloadScene();
    };
    auto next = [ref] {
        if (SceneManagment* s = ref.get())
            s->NextScene();
    };
    // Back to the contestant chain: the boot scene enters the stored level.
    auto leave = [] {
        Engine& engine = Engine::current();
        // A press while a scene is already loading is dropped, so pressing twice does not ask for
        // a second load.
        if (!engine.scene_load_pending()) {
            engine.load_scene(0);
        }
    };
    const Color quiet{0.3f, 0.3f, 0.38f, 1.0f};
    button(*hud.success_menu, "NextScene", centre(0.0f, -120.0f, 600.0f, 170.0f), "Next day", next, k_go);
    button(*hud.success_menu, "ReloadScene", centre(0.0f, -330.0f, 600.0f, 150.0f), "Play again", reload,
           quiet);
    button(*hud.success_menu, "LeaveGuard", centre(0.0f, -520.0f, 600.0f, 150.0f), "Back to the games", leave,
           quiet);
    button(*hud.failed_menu, "ReloadScene", centre(0.0f, -120.0f, 600.0f, 170.0f), "Try again", reload);
    button(*hud.failed_menu, "LeaveGuard", centre(0.0f, -330.0f, 600.0f, 150.0f), "Back to the games", leave,
           quiet);
    // The same size as the empty slot build_hud left for it, so it fills the slot exactly.
    button(*hud.back_from_start, "LeaveGuard", Rect{Vec2{0.0f}, Vec2{600.0f, 150.0f}}, "Back to the games",
           leave, quiet);
    return sm;
}

// Returns the rig and hands the camera back through camera_out. The rifle must stay the rig's
// first child: the scenes fetch it with child(0) to pass to wire_scope, so anything parented to
// the rig before it would be taken for the rifle.
GameObject& build_rig(Engine& e, const Vec3& position, const Vec3& look_at, Camera*& camera_out) {
    GameObject& rig = e.create_object("FpsCamera");
    rig.set_tag("MainCamera");
    // The position is set before look_at, because the direction to the target depends on where the
    // rig stands.
    rig.transform().set_position(position);
    rig.transform().look_at(look_at);
    Camera& cam = rig.add_component<Camera>();
    cam.field_of_view = 60.0f;
    camera_out = &cam;
    // The rifle, seen at the bottom right while the scope is closed.
    GameObject& rifle = e.create_object("Sniper", &rig);
    rifle.transform().set_local_position(Vec3{0.32f, -0.34f, 0.75f});
    // Each part is a child of the rifle, placed in the rifle's own space, so moving or hiding the
    // rifle takes all of them along.
    auto part = [&](const char* name, const Vec3& at, const Vec3& size, Color c) {
        GameObject& g = e.create_object(name, &rifle);
        g.transform().set_local_position(at);
        g.transform().set_local_scale(size);
        g.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(c));
    };
    const Color dark{0.12f, 0.12f, 0.14f, 1.0f};
    part("stock", Vec3{0.0f, -0.02f, -0.25f}, Vec3{0.08f, 0.12f, 0.4f}, Color{0.35f, 0.22f, 0.12f, 1.0f});
    part("body", Vec3{0.0f, 0.0f, 0.1f}, Vec3{0.07f, 0.08f, 0.45f}, dark);
    part("barrel", Vec3{0.0f, 0.01f, 0.55f}, Vec3{0.03f, 0.03f, 0.6f}, dark);
    part("scope_tube", Vec3{0.0f, 0.08f, 0.1f}, Vec3{0.05f, 0.05f, 0.3f}, Color{0.05f, 0.05f, 0.05f, 1.0f});
    return rig;
}

void wire_scope(SniperScope& scope, const Hud& hud, Camera& camera, GameObject& rifle) {
    // Must be the layer build_shootable gives its objects, or the scope would look for people on
    // the wrong one.
    scope.CharacterLayer = LayerMask::layer(k_character_layer);
    scope.fixedtouch = hud.touch;
    scope.Sniper = rifle;
    scope.Sensitivity = 0.1f;
    scope.Scope = hud.scope;
    scope.cam = camera;
}

AudioSource& sound(Engine& e, const std::string& name, const std::string& clip_name, float volume) {
    GameObject& g = e.create_object(name);
    AudioSource& source = g.add_component<AudioSource>();
    source.play_on_awake = false;
    source.set_volume(volume);
    // The loop does not stop at a match, so with two entries of the same name the last one wins. A
    // name that is not in the table leaves the source without a clip and reports nothing.
    for (const Sounds& s : make_sound_table()) {
        if (s.name == clip_name) {
            source.clip = s.clip;
        }
    }
    return source;
}

namespace {

// Warm: more red than blue by a clear margin (red, orange, yellow, gold, pink-red).
bool warm(const Color& c) {
    // Both tests must hold: gold at (1.0, 0.85, 0.1) passes with a margin of 0.9, while white at
    // 0.96 throughout fails with a margin of 0.
    return c.r > 0.6f && c.r - c.b > 0.3f;
}

// Swaps warm clothes and hair for cool or dark ones, so that the red and gold marks of the third
// day stand out from what people wear. Colours that are not warm are kept. index must not be
// negative, as it picks from the table by remainder.
void cool_down(CharacterLook& look, int index) {
    // No entry may itself count as warm. The last, a green, has a red-blue margin of 0.32 and
    // stays out only because its red of 0.52 is below 0.6.
    static const Color cool[] = {{0.16f, 0.42f, 0.96f, 1}, {0.10f, 0.62f, 0.50f, 1}, {0.62f, 0.26f, 0.88f, 1},
                                 {0.10f, 0.76f, 0.92f, 1}, {0.96f, 0.96f, 0.96f, 1}, {0.14f, 0.18f, 0.40f, 1},
                                 {0.52f, 0.86f, 0.20f, 1}};
    const int n = static_cast<int>(sizeof(cool) / sizeof(cool[0]));
    if (warm(look.top)) {
        look.top = cool[index % n];
    }
    if (warm(look.bottom)) {
        // The shift of 3 in a table of 7 keeps a replaced top and bottom from sharing an entry:
        // index 80 gives entry 3 for the top and entry 6 for the bottom.
        look.bottom = cool[(index + 3) % n];
    }
    if (warm(look.shoes)) {
        look.shoes = Color{0.12f, 0.12f, 0.14f, 1.0f};
    }
    if (warm(look.hair_color)) {
        look.hair_color = Color{0.25f, 0.14f, 0.08f, 1.0f};
    }
}

}  // namespace

// Gives g a hit box, an outline, two alternative bodies and a blood effect, and returns pointers
// for the caller to put into its own script. Each look_index uses two contestant numbers, so
// neighbours never share one: 40 takes 81 and 82, 41 takes 83 and 84.
Shootable build_shootable(Engine& e, GameObject& g, int look_index, bool cool_clothes) {
    Shootable s;
    g.set_layer(k_character_layer);
    auto& box = g.add_component<BoxCollider>();
    // The box is 1.8 high with its middle at 0.9, so it runs from the feet at g's origin up to
    // head height.
    box.set_size(Vec3{0.6f, 1.8f, 0.5f});
    box.set_center(Vec3{0.0f, 0.9f, 0.0f});
    s.outline = &g.add_component<Outline>();
    s.outline->set_enabled(false);
    for (int k = 0; k < 2; ++k) {
        CharacterLook look = CharacterLook::contestant(look_index * 2 + k + 1);
        look.hair = k == 0 ? HairStyle::Short : (look_index % 2 == 0 ? HairStyle::Ponytail : HairStyle::Long);
        look.body = k == 0 ? BodyType::Regular : BodyType::Slim;
        if (cool_clothes) {
            cool_down(look, look_index * 2 + k);
        }
        s.bodies.push_back(build_character(e, g, look));
    }
    // Looked up only after the bodies are built, since nothing in this function adds an Animator
    // to g directly.
    s.animator = g.get_component<Animator>();
    GameObject& fx = e.create_object("hitEffect", &g);
    fx.transform().set_local_position(Vec3{0.0f, 1.3f, 0.0f});
    s.hit_effect = &fx.add_component<ParticleSystem>();
    s.hit_effect->settings = ParticleSettings::blood();
    // Has to follow the line above, which replaces the whole settings and would undo it; otherwise
    // the effect could play as soon as the scene starts.
    s.hit_effect->settings.play_on_awake = false;
    return s;
}

// z_near must be the smaller value, or the length turns negative. The first day passes -91 and 31,
// giving a length of 122 around z = -30. Ground and walls get no collider here, so a body that
// falls needs something else to stand on, as the second day's platforms provide.
void build_field(Engine& e, float z_near, float z_far, float half_width) {
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles(Vec3{50.0f, 20.0f, 0.0f});
    sun.add_component<Light>();
    auto& env = e.create_object("environment").add_component<Environment>();
    env.fog_start = 60.0f;
    env.fog_end = 200.0f;
    const float length = z_far - z_near;
    const float mid = 0.5f * (z_near + z_far);
    GameObject& ground = e.create_object("ground");
    ground.transform().set_position(Vec3{0.0f, 0.0f, mid});
    ground.add_component<MeshRenderer>(Mesh::plane(2.0f * half_width + 30.0f, length + 40.0f),
                                       Material::create(Color{0.86f, 0.74f, 0.52f, 1.0f}));
    // Steps by 2, so side is -1 and then 1. With a half width of 12 the walls are centred at 13.5
    // and, being 1 thick, leave a free margin of 1 beyond the field; 8 high around y = 4, they
    // stand on the ground.
    for (int side = -1; side <= 1; side += 2) {
        GameObject& wall = e.create_object(side < 0 ? "wall_left" : "wall_right");
        wall.transform().set_position(Vec3{static_cast<float>(side) * (half_width + 1.5f), 4.0f, mid});
        wall.transform().set_local_scale(Vec3{1.0f, 8.0f, length});
        wall.add_component<MeshRenderer>(Mesh::unit_box(),
                                         Material::create(Color{0.95f, 0.62f, 0.70f, 1.0f}));
    }
}

}  // namespace pp::guard_scene
