#include "scenes/guard_day3_scene.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/guard/Character_Gameplay_3.h"
#include "game/guard/GameManager_3.h"
#include "game/guard/PickLosers.h"
#include "game/guard/SniperController_3.h"
#include "scenes/guard_scene_parts.h"

namespace pp {

namespace {

// The crowd stands about a playground; the guard's tower is at its near end, high enough to see
// over every head.
const Vec3 k_post{0.0f, 16.0f, -14.0f};
const Vec3 k_crowd_centre{0.0f, 0.0f, 6.0f};
const Color k_winner_gold{1.0f, 0.85f, 0.1f, 1.0f};

}  // namespace

void build_guard_day3_scene(Engine& e, const GuardDay3Options& options) {
    using namespace guard_scene;
    build_field(e, k_post.z - 10.0f, 30.0f, 14.0f);

    GameObject& manager = e.create_object("GameManager_3");
    GameManager_3& gm = manager.add_component<GameManager_3>();
    gm.AS = sound(e, "AS", "fire1", 0.8f);

    GameObject& crowd = e.create_object("PickLosers");
    PickLosers& picker = crowd.add_component<PickLosers>();
    gm.pickLosers = picker;
    // Loose rows, every second one in the gaps of the one before, so nobody hides another.
    const int per_row = 4;
    for (int n = 0; n < options.crowd; ++n) {
        const int row = n / per_row;
        const int col = n % per_row;
        GameObject& g = e.create_object("contestant" + std::to_string(n + 1), &crowd);
        g.set_tag("Racer");
        const float x = (static_cast<float>(col) - 1.5f + (row % 2 == 1 ? 0.5f : 0.0f)) * 3.6f;
        g.transform().set_position(k_crowd_centre + Vec3{x, 0.0f, 3.0f * static_cast<float>(row) - 3.0f});
        auto& c = g.add_component<Character_Gameplay_3>();
        const Shootable parts = build_shootable(e, g, n + 40, true);
        c.RacerBodeys = parts.bodies;
        c.animator = parts.animator;
        c.outLine = parts.outline;
        c.hitEffect = parts.hit_effect;
        // The winner's mark: a second outline in gold, a colour nobody in this crowd wears.
        Outline& gold = g.add_component<Outline>();
        gold.color = k_winner_gold;
        gold.set_enabled(false);
        c.outLine_2 = gold;
    }

    Ref<GameManager_3> gm_ref = gm;
    Hud hud = build_hud(
        e, "Hold to aim, let go to shoot.\nShoot each loser in red.\nNever the winners in gold.", [gm_ref] {
            if (GameManager_3* m = gm_ref.get())
                m->TapToStart();
        });
    wire_day(gm, hud, 3, true);
    build_switcher(e, hud, "guard_day1", true);

    Camera* cam = nullptr;
    GameObject& rig = build_rig(e, k_post, k_crowd_centre, cam);
    SniperController_3& scope = rig.add_component<SniperController_3>();
    wire_scope(scope, hud, *cam, *rig.transform().child(0));
    scope.gameManager = gm;
}

}  // namespace pp
