/*
 * Turns a press of the space bar into the bar's throw.
 */
#include "game/marbles/ThrowKey.h"

namespace pp {

void ThrowKey::update() {
    if (barpwr* b = bar.get(); b && game_object().engine().input().key_down("space")) {
        b->multicoins();
    }
}

}  // namespace pp
