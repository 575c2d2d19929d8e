/*
 * Finds a fighter's health image and lowers its fill, and drives a fighter's Animator; a missing
 * child or component means null or no action.
 */
#include "game/finalduel/fighter.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace pp {

Image* health_image(const GameObject* fighter, std::initializer_list<int> path) {
    const GameObject* g = fighter;
    for (int index : path) {
        // An index past the last child ends the walk with null, while an empty path reads the
        // Image on the fighter itself.
        if (!g || index >= g->transform().child_count()) {
            return nullptr;
        }
        g = g->transform().child(index);
    }
    return g ? g->get_component<Image>() : nullptr;
}

void play_state(GameObject& fighter, std::string_view state, float speed) {
    if (Animator* anim = fighter.get_component<Animator>()) {
        anim->play(state);
        if (speed >= 0.0f) {
            anim->speed = speed;
        }
    }
}

void play_random_kick(GameObject& fighter) {
    // The upper bound is left out for whole numbers, so the draw is 1, 2 or 3.
    const std::string state = "kick" + std::to_string(Random::range(1, 4));
    if (Animator* anim = fighter.get_component<Animator>()) {
        // From the start, so two kicks of the same kind in a row both show.
        anim->play(state, 0, 0.0f);
        anim->speed = 2.0f;
    }
}

void take_health(Image* health, float amount) {
    if (health) {
        health->set_fill_amount(health->fill_amount() - amount);
    }
}

}  // namespace pp
