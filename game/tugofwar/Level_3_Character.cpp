/*
 * Marks the member as still countable and caches its Animator for the fall and cheer states.
 */
#include "game/tugofwar/Level_3_Character.h"

namespace pp {

void Level_3_Character::start() {
    active = true;
    anim = get_component<Animator>();
}

}  // namespace pp
