/*
 * Moves the item to a random x at start, keeping its y and z.
 */
#include "game/finalduel/instantfood.h"

namespace pp {

void instantfood::start() {
    Vec3 p = transform().position();
    p.x = Random::range(k_min_x, k_max_x);
    transform().set_position(p);
}

}  // namespace pp
