/*
 * Supplies the first day's scope with its day, its permission to aim and its handling of a hit.
 * Aiming depends on the manager's RedLight flag, and a hit turns a racer into a dead one and
 * reports whether it was a marked loser.
 */
#include "game/guard/FpsCamera.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/GameManager.h"

namespace pp {

GuardDay* FpsCamera::day() const {
    return gameManager.get();
}

bool FpsCamera::aim_allowed() const {
    return gameManager && gameManager->RedLight;
}

bool FpsCamera::hit(GameObject& object, bool& loser) {
    auto* racer = object.get_component<CharactesrController>();
    if (!racer) {
        return false;
    }
    // Leaving the crowd parent lowers GameManager's crowd count, which must reach zero for a win.
    if (GameManager* gm = gameManager.get()) {
        object.transform().set_parent(gm->eliminatedTarget.get());
    }
    if (LineRenderer* laser = racer->Leaser.get()) {
        laser->set_enabled(false);
    }
    if (ParticleSystem* fx = racer->hitEffect.get()) {
        fx->play();
    }
    Animator* a = racer->animator.get();
    if (a) {
        a->set_enabled(true);
    }
    if (Outline* o = racer->outline.get()) {
        o->set_enabled(false);
    }
    racer->Dead = true;
    if (a) {
        a->set_bool("Run", false);
        a->set_bool("Dying", true);
    }
    // GameManager::update looks for objects tagged "Racer", so a shot racer must lose that tag or
    // the day could not be won.
    object.set_tag("Player");
    if (auto* c = object.get_component<Collider>()) {
        c->set_enabled(false);
    }
    loser = racer->Loser;
    return true;
}

}  // namespace pp
