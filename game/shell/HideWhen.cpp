/*
 * Hides a target while a condition holds, through its active flag or its scale.
 */
#include "game/shell/HideWhen.h"

namespace pp {

void HideWhen::late_update() {
    GameObject* g = target.get();
    if (!g || !condition) {
        return;
    }
    const bool hide = condition();
    if (!shrink) {
        // In this mode nothing here shows the object again.
        if (hide && g->active_self()) {
            g->set_active(false);
        }
        return;
    }
    if (hide && !m_shrunk) {
        // Read only on the first hidden frame, before zero replaces it.
        m_scale = g->transform().local_scale();
        g->transform().set_local_scale(Vec3{0.0f});
        m_shrunk = true;
    } else if (!hide && m_shrunk) {
        g->transform().set_local_scale(m_scale);
        m_shrunk = false;
    }
}

}  // namespace pp
