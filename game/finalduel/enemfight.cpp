/*
 * Drives the boss's side of the duel: once `fight` is set from outside, update() sits out the
 * warm-up and then asks for a kick loop every frame, of which one runs at a time.
 */
#include "game/finalduel/enemfight.h"

#include "game/finalduel/endplayerctr.h"
#include "game/finalduel/fighter.h"

namespace pp {

void enemfight::start() {
    if (endplayerctr* player = find_object_of_type<endplayerctr>()) {
        mnplayer = &player->game_object();
    }
}

void enemfight::kicking() {
    start_coroutine(keppkicking());
}

void enemfight::update() {
    if (fight) {
        if (m_fight_since < 0.0) {
            m_fight_since = Time::time();
        }
        // A loop already running keeps its own pace; this copy ends at once.
        if (Time::time() - m_fight_since >= static_cast<double>(k_warm_up) - 1e-6) {
            kicking();
        }
    } else if (die) {
        kick = true;
        play_state(game_object(), "die1");
    }
}

Routine enemfight::keppkicking() {
    while (!kick && !die && !win) {
        kick = true;
        play_random_kick(game_object());
        take_health(health_image(mnplayer.get(), {2, 0, 0}), Random::range(k_min_damage, k_max_damage));
        co_await wait_seconds(endplayerctr::k_kick_period);
        // The loop retests without yielding in between, so no copy started by update() can slip in
        // here.
        kick = false;
    }
}

}  // namespace pp
