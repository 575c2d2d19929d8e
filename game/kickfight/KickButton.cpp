/*
 * Reads the player's state every frame and sets the button's colour, caption and size from it.
 */
#include "game/kickfight/KickButton.h"

#include <cmath>

#include "engine/ui/image.h"
#include "game/kickfight/lvl2playerctr.h"

namespace pp {

void KickButton::update() {
    lvl2playerctr* p = player.get();
    m_kicking = p && p->stay && !p->die && !p->win;
    m_phase = m_kicking ? m_phase + Time::delta_time() : 0.0f;
    if (Image* image = get_component<Image>()) {
        image->color = m_kicking ? lit : idle;
    }
    if (Text* t = caption.get()) {
        t->text = m_kicking ? "KICKING" : "KICK";
    }
    // One beat per kick.
    const float beat = m_kicking ? 1.0f + 0.08f * std::sin(m_phase * 6.2831853f / 0.6f) : 1.0f;
    transform().set_local_scale(Vec3{beat, beat, 1.0f});
}

}  // namespace pp
