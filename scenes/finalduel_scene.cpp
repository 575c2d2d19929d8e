#include "scenes/finalduel_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_finalduel_scene(Engine& e) {
    build_level_placeholder(e, 6, "Final duel");
}

}  // namespace pp
