#include "scenes/dalgona_scene.h"

#include "scenes/scene_list.h"

namespace pp {

void build_dalgona_scene(Engine& e) {
    build_level_placeholder(e, 4, "Dalgona");
}

}  // namespace pp
