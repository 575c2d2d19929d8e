#include "scenes/kickfight_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_kickfight_scene(Engine& e) {
    build_level_placeholder(e, 1, "Kick fight");
}

}  // namespace pp
