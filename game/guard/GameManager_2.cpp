/*
 * Ends the bridge day once a landing or a shot decides it.
 */
#include "game/guard/GameManager_2.h"

namespace pp {

void GameManager_2::update() {
    if (over()) {
        end_day();
    }
}

}  // namespace pp
