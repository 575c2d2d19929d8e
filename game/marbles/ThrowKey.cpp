/*
 * A press of space throws through the linked bar, judged at the first press age listed, or zero.
 */
#include "game/marbles/ThrowKey.h"

namespace pp {

void ThrowKey::update() {
    const Input& input = game_object().engine().input();
    if (barpwr* b = bar.get(); b && input.key_down("space")) {
        const std::vector<float> ages = input.key_press_ages("space");
        b->multicoins(ages.empty() ? 0.0f : ages.front());
    }
}

}  // namespace pp
