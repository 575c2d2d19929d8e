/*
 * Plays a clack when a marble hits something, louder the faster the two meet. fixed_update keeps
 * the body's latest velocity, and on_collision_enter measures it against the other body's along
 * the contact normal.
 */
#include "game/marbles/MarbleClack.h"

#include <algorithm>

#include "engine/audio/synth.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

namespace pp {

ClipPtr MarbleClack::clip() {
    using synth::Note;
    using synth::Wave;
    // Rendered on the first call and shared by all later ones.
    static const ClipPtr clack =
        synth::render("clack", 0.09f,
                      {Note{0.0f, 0.06f, 2650.0f, 2500.0f, Wave::Sine, 0.45f, 0.001f, 0.05f},
                       Note{0.0f, 0.04f, 4100.0f, 3900.0f, Wave::Sine, 0.25f, 0.001f, 0.035f},
                       Note{0.0f, 0.012f, 6000.0f, 0.0f, Wave::Noise, 0.15f, 0.001f, 0.01f}});
    return clack;
}

void MarbleClack::fixed_update() {
    if (const Rigidbody* body = get_component<Rigidbody>()) {
        // The impact may already have changed the body's velocity when the callback runs, so this
        // copy is used there.
        m_before = body->velocity();
    }
}

void MarbleClack::on_collision_enter(const Collision& collision) {
    AudioSource* s = source.get();
    if (!s || collision.contacts.empty()) {
        return;
    }
    // How fast the two came together along the contact normal.
    const Vec3 other = collision.rigidbody ? collision.rigidbody->velocity() : Vec3{0.0f};
    // Only motion along the normal counts: 3 head on gives 3, a pure graze 0.
    const float approach = std::abs(glm::dot(m_before - other, collision.contacts.front().normal));
    if (approach < min_speed) {
        return;
    }
    s->set_volume(std::clamp(approach / full_speed, 0.2f, 1.0f));
    s->play();
}

}  // namespace pp
