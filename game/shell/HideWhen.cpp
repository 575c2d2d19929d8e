#include "game/shell/HideWhen.h"

namespace pp {

void HideWhen::late_update() {
    GameObject* g = target.get();
    if (g && condition && g->active_self() && condition()) {
        g->set_active(false);
    }
}

}  // namespace pp
