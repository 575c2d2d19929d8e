#include "scenes/tugofwar_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_tugofwar_scene(Engine& e) {
    build_level_placeholder(e, 2, "Tug of war");
}

}  // namespace pp
