#pragma once

#include "engine/core/engine.h"

namespace pp {

// Shows or hides a scene object the scene may have left unset.
inline void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) {
        g->set_active(shown);
    }
}

// The entry `index` of a list of scene objects, or an unset one past its end.
inline Ref<GameObject> entry(const std::vector<Ref<GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return {};
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace pp
