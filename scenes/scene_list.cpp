/*
 * Fills the caller's scene list with pairs of a name and a builder function; registering builds
 * nothing, since each builder runs only when called with an engine.
 */
#include "scenes/scene_list.h"

#include "scenes/dalgona_scene.h"
#include "scenes/finalduel_scene.h"
#include "scenes/glassbridge_scene.h"
#include "scenes/guard_day1_scene.h"
#include "scenes/guard_day2_scene.h"
#include "scenes/guard_day3_scene.h"
#include "scenes/kickfight_scene.h"
#include "scenes/marbles_scene.h"
#include "scenes/redlight_scene.h"
#include "scenes/tugofwar_scene.h"

namespace pp {

void register_scenes(SceneList& list) {
    // One line per scene.
    list.add("boot", build_boot_scene);
    // The lambda supplies the default RedLightOptions: a default argument is not part of a
    // function's type, so the bare function could not be called with an engine alone.
    list.add("redlight", [](Engine& e) { build_redlight_scene(e); });
    list.add("kickfight", [](Engine& e) { build_kickfight_scene(e); });
    // Level index 2 sits at build index 3, because boot takes 0; a scene added above this line
    // would shift that offset.
    list.add("tugofwar", [](Engine& e) { build_tugofwar_scene(e); });
    list.add("glassbridge", [](Engine& e) { build_glassbridge_scene(e); });
    list.add("dalgona", [](Engine& e) { build_dalgona_scene(e); });
    list.add("marbles", [](Engine& e) { build_marbles_scene(e); });
    list.add("finalduel", [](Engine& e) { build_finalduel_scene(e); });
    // The guard chain, loaded by name.
    list.add("guard_day1", [](Engine& e) { build_guard_day1_scene(e); });
    list.add("guard_day2", [](Engine& e) { build_guard_day2_scene(e); });
    list.add("guard_day3", [](Engine& e) { build_guard_day3_scene(e); });
}

}  // namespace pp
