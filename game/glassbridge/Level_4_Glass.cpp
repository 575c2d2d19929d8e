/*
 * Builds a panel's broken copy and landing marker as its children at start, and later swaps the
 * whole panel for the broken copy. The controller jumps to pos_jumping, so a panel without a
 * marker can't be chosen.
 */
#include "game/glassbridge/Level_4_Glass.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/glassbridge/Level_4_Controller.h"

namespace pp {

void Level_4_Glass::start() {
    controller_script = get_component<Level_4_Controller>();
    instantiate_breakGlass();
}

void Level_4_Glass::instantiate_breakGlass() {
    if (pref_glass) {
        GameObject& broken = instantiate(pref_glass, &game_object());
        broken.transform().set_local_position(Vec3{0.0f, -1.0f, 0.0f});
        break_glass = broken;
    }
    if (pref_pos_jump) {
        GameObject& marker = instantiate(pref_pos_jump, &game_object());
        marker.transform().set_local_position(Vec3{0.0f, -0.48f, 0.0f});
        pos_jumping = marker;
    }
}

void Level_4_Glass::shatter() {
    if (GameObject* broken = break_glass.get()) {
        broken->set_active(true);
    }
    // Look and collider go off one by one while the panel's object stays active, because the
    // broken copy is its child and would be hidden with it.
    if (auto* look = get_component<MeshRenderer>()) {
        look->set_enabled(false);
    }
    if (auto* collider = get_component<Collider>()) {
        collider->set_enabled(false);
    }
}

}  // namespace pp
