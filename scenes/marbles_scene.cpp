#include "scenes/marbles_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_marbles_scene(Engine& e) {
    build_level_placeholder(e, 5, "Marbles");
}

}  // namespace pp
