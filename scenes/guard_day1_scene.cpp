#include "scenes/guard_day1_scene.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/anim/humanoid.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/signal_palette.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/FpsCamera.h"
#include "game/guard/GameManager.h"
#include "game/guard/SceneManagment.h"
#include "game/guard/ScopeController.h"
#include "game/guard/TouchArea.h"
#include "scenes/guard_scene_parts.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

// The racers run along −z from the start rows to the finish line; the doll and the guard's
// post stand beyond it.
constexpr float k_start_z = 6.0f;
constexpr float k_finish_z = -40.0f;
// The doll stands just past the line, to the side, where the guard sees her turn.
const Vec3 k_doll{-6.0f, 0.0f, -46.0f};
constexpr float k_half_width = 12.0f;
// High above the line, so that the guard sees over the heads of the crowd.
const Vec3 k_post{0.0f, 24.0f, -66.0f};
const Vec3 k_aim_at{0.0f, 0.0f, -14.0f};

void build_racer(Engine& e, GameObject& crowd, int n, int count, int columns) {
    using namespace guard_scene;
    const int row = n / columns;
    GameObject& g = e.create_object("racer" + std::to_string(n + 1), &crowd);
    g.set_tag("Racer");
    const float jitter = static_cast<float>((n * 37) % 9 - 4) * 0.12f;
    // Each racer has a lane of its own across the field, so no one runs inside another and the
    // guard can always see the one to shoot.
    const int lane = (n * 13) % count;
    const float lane_width = 2.0f * k_half_width / static_cast<float>(count + 1);
    const float x = (static_cast<float>(lane) - 0.5f * static_cast<float>(count - 1)) * lane_width;
    g.transform().set_position(Vec3{x, 0.0f, k_start_z + 2.0f * static_cast<float>(row) + 0.3f * jitter});
    g.transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
    auto& body = g.add_component<Rigidbody>();
    body.set_use_gravity(false);
    body.set_kinematic(true);
    auto& racer = g.add_component<CharactesrController>();
    // Scene values: a spread of paces so the crowd thins out as it runs.
    racer.speed = 2.6f + 0.15f * static_cast<float>((n * 7) % 8);
    racer.rb = body;
    racer.overrideControllers = humanoid::standing_overrides();
    const Shootable parts = build_shootable(e, g, n);
    racer.outline = parts.outline;
    racer.Players = parts.bodies;
    racer.animator = parts.animator;
    racer.hitEffect = parts.hit_effect;

    GameObject& laser = e.create_object("Leaser", &g);
    LineRenderer& line = laser.add_component<LineRenderer>();
    line.width = 0.08f;
    line.color = Color{1.0f, 0.1f, 0.1f, 1.0f};
    line.set_enabled(false);
    racer.Leaser = line;
}

void build_finish(Engine& e, GameManager& gm) {
    GameObject& line = e.create_object("FinishLine");
    line.transform().set_position(Vec3{0.0f, 0.02f, k_finish_z});
    line.transform().set_local_scale(Vec3{2.0f * k_half_width, 0.04f, 0.5f});
    auto& r = line.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(Color{1, 0, 0, 1}));
    r.material().emission = 0.6f;
    gm.FinishLine = r;
    // The rule's red and green stay as they are; only how they are drawn can change.
    signal_colour(e, Color{1, 0, 0, 1}, Signal::Stop);
    signal_colour(e, Color{0, 1, 0, 1}, Signal::Go);
    // The line a racer sees is the line that counts: the trigger sits on it.
    GameObject& finish = e.create_object("finish");
    finish.set_tag("Finish");
    finish.transform().set_position(Vec3{0.0f, 1.0f, k_finish_z});
    auto& trigger = finish.add_component<BoxCollider>();
    trigger.set_size(Vec3{2.0f * k_half_width + 2.0f, 2.0f, 0.5f});
    trigger.set_trigger(true);
}

}  // namespace

void build_guard_day1_scene(Engine& e, const GuardDay1Options& options) {
    using namespace guard_scene;
    build_field(e, k_post.z - 25.0f, k_start_z + 25.0f, k_half_width);

    GameObject& manager = e.create_object("GameManager");
    GameManager& gm = manager.add_component<GameManager>();
    gm.AS = sound(e, "AS", "fire1", 0.8f);
    AudioSource& song = sound(e, "DollSoundAS", "enem", 0.9f);
    gm.DollSoundAS = song;

    GameObject& doll = e.create_object("doll");
    doll.transform().set_position(k_doll);
    doll.transform().set_euler_angles(Vec3{0.0f, 8.0f, 0.0f});
    const DollParts parts = build_doll(e, doll, 10.0f);
    gm.DollHead = parts.head;
    if (auto* head_anim = parts.head->get_component<Animator>()) {
        head_anim->set_enabled(false);
    }

    build_finish(e, gm);

    GameObject& crowd = e.create_object("CharactersParent");
    gm.CharactersParent = crowd;
    const int columns = 9;
    for (int n = 0; n < options.racers; ++n) {
        build_racer(e, crowd, n, options.racers, columns);
    }

    Ref<GameManager> gm_ref = gm;
    Hud hud = build_hud(e, "Hold to aim, let go to shoot.\nOn red light, shoot only\nthe outlined losers.",
                        [gm_ref] {
                            if (GameManager* m = gm_ref.get())
                                m->TapToStart();
                        });
    wire_day(gm, hud, 1, false, "Shoot the marked: green waits for you");
    gm.LosersTotal = hud.losers_total;
    gm.RemainingLosers = hud.remaining_losers;
    gm.RemainingWindow = hud.remaining_window;
    build_switcher(e, hud, "guard_day2", false);

    Camera* cam = nullptr;
    GameObject& rig = build_rig(e, k_post, k_aim_at, cam);
    FpsCamera& scope = rig.add_component<FpsCamera>();
    wire_scope(scope, hud, *cam, *rig.transform().child(0));
    scope.gameManager = gm;
    // The mouse scope waits switched off: the touch scope serves the mouse as well.
    ScopeController& mouse_scope = rig.add_component<ScopeController>();
    mouse_scope.CharacterLayer = LayerMask::layer(k_character_layer);
    mouse_scope.gameManager = gm;
    mouse_scope.Scope = hud.scope;
    mouse_scope.cam = *cam;
    mouse_scope.set_enabled(false);
}

}  // namespace pp
