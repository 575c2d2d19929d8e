/*
 * Throws the listed shards by impulse at start, then removes the object it sits on after
 * clear_after seconds if that is above zero.
 */
#include "game/glassbridge/Level_4_GlassBreak.h"

namespace pp {

void Level_4_GlassBreak::start() {
    break_glasses();
    if (clear_after > 0.0f) {
        destroy(game_object(), clear_after);
    }
}

void Level_4_GlassBreak::break_glasses() {
    for (const Ref<Rigidbody>& part : list_glass_parts) {
        Rigidbody* body = part.get();
        if (!body) {
            continue;
        }
        // Whole-number draws leave out the upper bound, so this gives -2, -1, 0 or 1, scaled by
        // speed below.
        const int a = Random::range(-2, 2);
        // Reversed bounds: always below zero, so every shard heads down.
        const int b = Random::range(-2, -5);
        const int c = Random::range(-2, 2);
        body->add_force(Vec3{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)} * speed,
                        ForceMode::Impulse);
    }
}

}  // namespace pp
