#include "scenes/scene_list.h"

#include "scenes/redlight_scene.h"

namespace pp {

void register_scenes(SceneList& list) {
    // One line per scene.
    list.add("boot", build_boot_scene);
    list.add("redlight", [](Engine& e) { build_redlight_scene(e); });
    list.add("kickfight", [](Engine& e) { build_level_placeholder(e, 1, "Kick fight"); });
    list.add("tugofwar", [](Engine& e) { build_level_placeholder(e, 2, "Tug of war"); });
    list.add("glassbridge", [](Engine& e) { build_level_placeholder(e, 3, "Glass bridge"); });
    list.add("dalgona", [](Engine& e) { build_level_placeholder(e, 4, "Dalgona"); });
    list.add("marbles", [](Engine& e) { build_level_placeholder(e, 5, "Marbles"); });
    list.add("finalduel", [](Engine& e) { build_level_placeholder(e, 6, "Final duel"); });
}

}  // namespace pp
