/*
 * Supplies the scope with this day's manager and with the effect of a hit: the struck racer is put
 * under the manager, marked dead and released to physics. The base scope calls hit when it fires
 * and counts only a hit that returns true.
 */
#include "game/guard/SniperGameplay_2.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "game/guard/GameManager_2.h"
#include "game/guard/RacerController.h"

namespace pp {

GuardDay* SniperGameplay_2::day() const {
    return gameManager.get();
}

bool SniperGameplay_2::hit(GameObject& object, bool& loser) {
    auto* r = object.get_component<RacerController>();
    GameManager_2* gm = gameManager.get();
    // Both lookups come before the first change, so an object refused here is left untouched.
    if (!r || !gm) {
        return false;
    }
    object.transform().set_parent(&gm->game_object());
    if (ParticleSystem* fx = r->hitEffect.get()) {
        fx->play();
    }
    if (Outline* o = r->outline.get()) {
        o->set_enabled(false);
    }
    r->Dead = true;
    if (Animator* a = r->animator.get()) {
        a->set_bool("Dying", true);
    }
    object.set_tag("Player");
    if (Collider* body = r->BodeyCol.get()) {
        body->set_enabled(true);
    }
    if (auto* c = object.get_component<Collider>()) {
        c->set_enabled(false);
    }
    // A kinematic body ignores gravity, so it has to be released for the racer to fall.
    if (Rigidbody* b = r->rb.get()) {
        b->set_constraints(RigidbodyConstraints::None);
        b->set_kinematic(false);
    }
    loser = r->Loser;
    return true;
}

}  // namespace pp
