/*
 * Supplies the third day's scope with its manager and turns a hit character into a dead one. It
 * reports through loser whether the character had been marked by PickLosers.
 */
#include "game/guard/SniperController_3.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "game/guard/Character_Gameplay_3.h"
#include "game/guard/GameManager_3.h"

namespace pp {

GuardDay* SniperController_3::day() const {
    return gameManager.get();
}

bool SniperController_3::hit(GameObject& object, bool& loser) {
    auto* c = object.get_component<Character_Gameplay_3>();
    GameManager_3* gm = gameManager.get();
    // Nothing is changed unless both are there, since the manager becomes the new parent.
    if (!c || !gm) {
        return false;
    }
    // Takes the character out of the picker's children, so it can't be picked again and the crowd
    // can run empty for the win.
    object.transform().set_parent(&gm->game_object());
    if (ParticleSystem* fx = c->hitEffect.get()) {
        fx->play();
    }
    if (Outline* o = c->outLine.get()) {
        o->set_enabled(false);
    }
    c->Dead = true;
    if (Animator* a = c->animator.get()) {
        a->set_bool("Dying", true);
    }
    object.set_tag("Player");
    if (auto* col = object.get_component<Collider>()) {
        col->set_enabled(false);
    }
    loser = c->Loser;
    return true;
}

}  // namespace pp
