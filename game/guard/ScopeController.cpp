/*
 * Aims and shoots with the mouse while the first day is running. Holding the primary button zooms
 * and turns the view, and letting go restores the field of view and rotation saved in start. Shots
 * update the same LosersCount that ends GameManager's red light.
 */
#include "game/guard/ScopeController.h"

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/guard/CharactesrController.h"
#include "game/guard/GameManager.h"

namespace pp {

void ScopeController::start() {
    if (Camera* c = cam.get()) {
        initialFOV = c->field_of_view;
    }
    InitialRotation = transform().rotation();
}

void ScopeController::update() {
    GameManager* gm = gameManager.get();
    if (!gm || !gm->GameStart) {
        return;
    }
    const Input& input = game_object().engine().input();
    if (input.mouse_button(0)) {
        if (Camera* c = cam.get()) {
            c->field_of_view = 30.0f;
        }
        transform().rotate(Vec3{input.axis("Mouse Y") * speed, -input.axis("Mouse X") * speed, 0.0f},
                           Space::Self);
        const Vec3 e = transform().euler_angles();
        X = e.x;
        Y = e.y;
        // Turning about the object's own axes builds up roll, so the rotation is set again from
        // pitch and yaw alone.
        transform().set_euler_angles(Vec3{X, Y, 0.0f});
        if (GameObject* s = Scope.get()) {
            s->set_active(true);
        }
    } else {
        if (Camera* c = cam.get()) {
            c->field_of_view = initialFOV;
        }
        transform().set_rotation(InitialRotation);
        if (GameObject* s = Scope.get()) {
            s->set_active(false);
        }
    }
    // Tested apart from the zoom, so a shot can be fired with the scope closed. The ray only looks
    // for objects on CharacterLayer.
    if (input.mouse_button_down(1)) {
        RaycastHit hit;
        if (Physics::raycast(Ray{transform().position(), transform().forward()}, hit,
                             std::numeric_limits<float>::infinity(), CharacterLayer) &&
            hit.game_object) {
            if (auto* racer = hit.game_object->get_component<CharactesrController>()) {
                // A loser taken out this way still counts down, or the red light would never end.
                if (racer->Loser && !racer->Dead) {
                    // The Dead test keeps a loser that was already shot from being taken off
                    // twice.
                    --gm->LosersCount;
                }
                racer->Dead = true;
                // Destroying the racer also takes it out of the crowd and the tag search that
                // GameManager's win depends on.
                destroy(*hit.game_object);
            }
        }
    }
}

}  // namespace pp
