#include "scenes/guard_day2_scene.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/signal_palette.h"
#include "engine/ui/text.h"
#include "game/guard/AnimationEvents.h"
#include "game/guard/CharactersParent.h"
#include "game/guard/GameManager_2.h"
#include "game/guard/Jumping.h"
#include "game/guard/RacerController.h"
#include "game/guard/RandomGlass.h"
#include "game/guard/SniperGameplay_2.h"
#include "scenes/guard_scene_parts.h"

namespace pp {

namespace {

// The bridge runs along +z at this height over a pit; steps are this far apart.
constexpr float k_bridge_y = 12.0f;
// Also the distance from the jumping edge at z = -4.5 to the first step at z = 0, so the first
// jump is as long as those between steps. Keep k_edge in line with it.
constexpr float k_step_gap = 4.5f;
constexpr float k_glass_x = 1.3f;
const Vec3 k_edge{0.0f, k_bridge_y, -4.5f};

// The centre is a world position but the size is a local scale, so a scaled parent would stretch
// the block. The calls in this scene pass no parent.
GameObject& block(Engine& e, const std::string& name, const Vec3& centre, const Vec3& size, Color c,
                  GameObject* parent = nullptr) {
    GameObject& g = e.create_object(name, parent);
    g.transform().set_position(centre);
    g.transform().set_local_scale(size);
    g.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(c));
    g.add_component<BoxCollider>();
    return g;
}

// The sign of x picks the name as well as the side. Each glass is 2.0 wide and centred 1.3 out, so
// it spans 0.3 to 2.3 and leaves room for the frame in the middle.
GameObject& build_glass(Engine& e, GameObject& step, float x) {
    GameObject& glass = e.create_object(x < 0.0f ? "glass_left" : "glass_right", &step);
    glass.set_tag("Glass");
    glass.transform().set_local_position(Vec3{x, 0.0f, 0.0f});
    glass.transform().set_local_scale(Vec3{2.0f, 0.1f, 2.4f});
    auto& r = glass.add_component<MeshRenderer>(
        Mesh::unit_box(),
        Material::create(Color{0.75f, 0.9f, 1.0f, 120.0f / 255.0f}, BlendMode::Transparent, "glass"));
    r.material().double_sided = true;
    glass.add_component<BoxCollider>();
    // The shards it breaks into, thrown when it gives way.
    GameObject& shards = e.create_object("shards", &glass);
    auto& ps = shards.add_component<ParticleSystem>();
    ps.settings = ParticleSettings::glass_shards();
    ps.settings.play_on_awake = false;
    shards.set_active(false);
    return glass;
}

void build_racer(Engine& e, GameObject& container, GameManager_2& gm, int n) {
    using namespace guard_scene;
    GameObject& g = e.create_object("racer" + std::to_string(n + 1), &container);
    g.set_tag("Racer");
    // The queue stretches back from the edge: racer 0 stands at z = -7, racer 7 at -16.8. The
    // platform ends at -20.5, so it has room for ten; an eleventh would start at -21, behind it.
    g.transform().set_position(k_edge + Vec3{0.0f, 0.0f, -2.5f - 1.4f * static_cast<float>(n)});
    auto& body = g.add_component<Rigidbody>();
    body.set_constraints(RigidbodyConstraints::FreezeRotation);
    auto& racer = g.add_component<RacerController>();
    racer.gameManager = gm;
    racer.rb = body;
    // Day 1 passes n here and day 3 n + 40, so at the default crowd sizes the three days use
    // separate ranges: 0 to 35, 40 to 51 and 80 to 87.
    const Shootable parts = build_shootable(e, g, n + 80);
    racer.RacerBodeys = parts.bodies;
    racer.animator = parts.animator;
    racer.outline = parts.outline;
    racer.hitEffect = parts.hit_effect;
    // The body's own shape once it is shot, on a layer the scope does not hit.
    GameObject& fallen = e.create_object("BodeyCol", &g);
    // A box, whatever the variable is called. Its centre is at half its height, 0.85 of 1.7, so
    // its bottom is level with the racer's origin. It starts disabled.
    auto& capsule = fallen.add_component<BoxCollider>();
    capsule.set_size(Vec3{0.5f, 1.7f, 0.4f});
    capsule.set_center(Vec3{0.0f, 0.85f, 0.0f});
    capsule.set_enabled(false);
    racer.BodeyCol = capsule;
    auto& jump = g.add_component<Jumping>();
    jump.ball = body;
    racer.launcher = jump;
    g.add_component<AnimationEvents>();
    // The first racer alone starts active; the others are fully built and wired before they are
    // switched off.
    if (n > 0) {
        g.set_active(false);
    }
}

}  // namespace

void build_guard_day2_scene(Engine& e, const GuardDay2Options& options) {
    using namespace guard_scene;
    const float bridge_end = static_cast<float>(options.steps - 1) * k_step_gap;
    // The guard's tower stands behind the start and looks down the bridge over the heads of the
    // racers waiting their turn: a shot at a loser's feet can find a racer one step nearer first.
    const Vec3 post{0.0f, 26.0f, k_edge.z - 22.0f};
    build_field(e, post.z - 10.0f, bridge_end + 30.0f, 14.0f);

    // The safe glass's glow says "go": the colour-blind-safe palette draws it blue.
    signal_colour(e, Color{0.0f, 1.0f, 0.0f, 1.0f}, Signal::Go);

    GameObject& manager = e.create_object("GameManager_2");
    GameManager_2& gm = manager.add_component<GameManager_2>();
    gm.AS = sound(e, "AS", "fire1", 0.8f);

    // The pit floor, the start and end platforms on their pillars.
    const Color stone{0.55f, 0.5f, 0.6f, 1.0f};
    // Just above the sand, so the two never fight over the same pixels.
    block(e, "pit_floor", Vec3{0.0f, -0.45f, bridge_end * 0.5f}, Vec3{28.0f, 1.0f, bridge_end + 40.0f},
          Color{0.2f, 0.18f, 0.25f, 1.0f});
    block(e, "start_platform", Vec3{0.0f, k_bridge_y - 0.5f, k_edge.z - 8.0f}, Vec3{6.0f, 1.0f, 16.0f},
          stone);
    GameObject& finish = block(e, "finish_platform", Vec3{0.0f, k_bridge_y - 0.5f, bridge_end + 9.0f},
                               Vec3{6.0f, 1.0f, 8.0f}, Color{0.95f, 0.62f, 0.7f, 1.0f});
    finish.set_tag("Finish");
    GameObject& final_pos = e.create_object("finalPos");
    final_pos.transform().set_position(Vec3{0.0f, k_bridge_y, bridge_end + 7.0f});
    gm.finalPos = final_pos;
    GameObject& edge = e.create_object("JumpingEdge");
    edge.transform().set_position(k_edge);
    gm.JumpingEdge = edge;

    GameObject& steps = e.create_object("StepsParent");
    gm.StepsParent = steps;
    for (int s = 0; s < options.steps; ++s) {
        GameObject& step = e.create_object("step" + std::to_string(s + 1), &steps);
        step.transform().set_position(Vec3{0.0f, k_bridge_y - 0.05f, static_cast<float>(s) * k_step_gap});
        build_glass(e, step, -k_glass_x);
        build_glass(e, step, k_glass_x);
        step.add_component<RandomGlass>();
        // The steel frame the glasses sit in; not the step's child, which holds its two glasses only.
        GameObject& beam = e.create_object("frame");
        beam.transform().set_position(step.transform().position() + Vec3{0.0f, -0.12f, 0.0f});
        beam.transform().set_local_scale(Vec3{0.2f, 0.12f, 2.6f});
        beam.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(Color{0.3f, 0.3f, 0.35f, 1.0f}));
    }

    GameObject& container = e.create_object("CharactersParent");
    container.add_component<CharactersParent>();
    for (int n = 0; n < options.racers; ++n) {
        build_racer(e, container, gm, n);
    }

    Ref<GameManager_2> gm_ref = gm;
    Hud hud = build_hud(
        e, "Hold to aim, let go to shoot.\nWatch which glass lights up:\nshoot whoever lands on the other.",
        [gm_ref] {
            if (GameManager_2* m = gm_ref.get())
                m->TapToStart();
        });
    wire_day(gm, hud, 2, true, "Shoot the loser: nobody jumps until you do");
    build_switcher(e, hud, "guard_day3", false);

    Camera* cam = nullptr;
    GameObject& rig = build_rig(e, post, Vec3{0.0f, k_bridge_y, bridge_end * 0.6f}, cam);
    gm.cam = *cam;
    SniperGameplay_2& scope = rig.add_component<SniperGameplay_2>();
    wire_scope(scope, hud, *cam, *rig.transform().child(0));
    scope.gameManager = gm;
}

}  // namespace pp
