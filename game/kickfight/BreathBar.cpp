/*
 * Redraws the breath bar late in each frame from the player's breath and winded state, and does
 * nothing without a player or a fill object.
 */
#include "game/kickfight/BreathBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "game/kickfight/lvl2playerctr.h"

namespace pp {

void BreathBar::late_update() {
    const lvl2playerctr* p = player.get();
    GameObject* bar = fill.get();
    if (!p || !bar) {
        return;
    }
    const float len = std::max(p->breath() * width, 0.001f);
    bar->transform().set_local_scale(Vec3{len, 0.1f, 0.03f});
    // Moving the centre keeps the left end fixed: at half of 0.9 the length is 0.45 and x is
    // -0.225, so the bar spans -0.45 to 0.
    bar->transform().set_local_position(Vec3{(len - width) * 0.5f, -0.19f, -0.02f});
    m_blink = p->winded() ? m_blink + Time::delta_time() : 0.0f;
    const bool bright = std::fmod(m_blink, 0.4f) < 0.2f;
    if (auto* r = bar->get_component<MeshRenderer>()) {
        r->material().color = p->winded() ? Color{1.0f, 0.55f, 0.1f, 1.0f} : Color{0.35f, 0.75f, 1.0f, 1.0f};
    }
    if (GameObject* b = back.get()) {
        if (auto* r = b->get_component<MeshRenderer>()) {
            r->material().color =
                p->winded() && bright ? Color{0.85f, 0.35f, 0.05f, 1.0f} : Color{0.1f, 0.1f, 0.12f, 1.0f};
        }
    }
}

}  // namespace pp
