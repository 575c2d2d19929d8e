/*
 * Wakes the container's first child; when that one leaves, the next becomes first and is woken.
 */
#include "game/guard/CharactersParent.h"

namespace pp {

void CharactersParent::update() {
    if (transform().child_count() == 0) {
        return;
    }
    GameObject* first = transform().child(0);
    if (!first->active_in_hierarchy()) {
        first->set_active(true);
    }
}

}  // namespace pp
