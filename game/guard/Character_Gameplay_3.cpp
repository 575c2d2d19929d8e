/*
 * Sets up a crowd member with a random pace and facing, then waits for the game to start and acts
 * on its Loser and Winner flags by moving it under the manager's object and setting an Animator
 * flag.
 */
#include "game/guard/Character_Gameplay_3.h"

#include "engine/anim/animator.h"
#include "game/guard/GameManager_3.h"

namespace pp {

void Character_Gameplay_3::start() {
    gameManager = find_object_of_type<GameManager_3>();
    show_one_body(RacerBodeys);
    if (Animator* a = animator.get()) {
        // A pace within a tenth of normal keeps the crowd from moving in step.
        a->speed = Random::range(0.9f, 1.1f);
    }
    transform().set_euler_angles(Vec3{0.0f, Random::range(-180.0f, 180.0f), 0.0f});
}

void Character_Gameplay_3::update() {
    GameManager_3* gm = gameManager.get();
    if (!gm || !gm->GameStart) {
        return;
    }
    Animator* a = animator.get();
    if (Loser && ApplyFunc) {
        transform().set_parent(&gm->game_object());
        if (a) {
            a->set_bool("Cry", true);
        }
    }
    if (Winner) {
        transform().set_parent(&gm->game_object());
        if (a) {
            a->set_bool("Vectory", true);
        }
    }
}

}  // namespace pp
