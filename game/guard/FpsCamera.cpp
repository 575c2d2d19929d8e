#include "game/guard/FpsCamera.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/GameManager.h"

namespace pp {

bool FpsCamera::game_started() const {
    return gameManager && gameManager->GameStart;
}

bool FpsCamera::day_over() const {
    return gameManager && (gameManager->Failed || gameManager->Succes);
}

bool FpsCamera::aim_allowed() const {
    return gameManager && gameManager->RedLight;
}

Ref<Text> FpsCamera::day_label() const {
    return gameManager ? gameManager->Day : Ref<Text>{};
}

Ref<AudioSource> FpsCamera::shot_sound() const {
    return gameManager ? gameManager->AS : Ref<AudioSource>{};
}

bool FpsCamera::hit(GameObject& object, bool& loser) {
    auto* racer = object.get_component<CharactesrController>();
    if (!racer) {
        return false;
    }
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
    object.set_tag("Player");
    if (auto* c = object.get_component<Collider>()) {
        c->set_enabled(false);
    }
    loser = racer->Loser;
    return true;
}

void FpsCamera::count(bool loser) {
    GameManager* gm = gameManager.get();
    if (!gm) {
        return;
    }
    if (loser) {
        --gm->LosersCount;
    } else {
        gm->Failed = true;
        Debug::log("Failed");
    }
}

}  // namespace pp
