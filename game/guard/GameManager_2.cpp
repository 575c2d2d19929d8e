/*
 * Asks for the end-of-day panel once the day is over.
 */
#include "game/guard/GameManager_2.h"

namespace pp {

void GameManager_2::update() {
    if (over()) {
        start_coroutine(ShowMenu());
    }
}

}  // namespace pp
