#include "scenes/glassbridge_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_glassbridge_scene(Engine& e) {
    build_level_placeholder(e, 3, "Glass bridge");
}

}  // namespace pp
