/*
 * Casts a ray from the pointer on a press while `active` is set, and when it meets a box, stores
 * that box's candy and has the box run its opening; the stored candy is what gets switched on when
 * play starts.
 */
#include "game/dalgona/Level_5_controller.h"

#include "engine/physics/physics_world.h"
#include "game/dalgona/Level_5_boxControl.h"
#include "game/dalgona/set_shown.h"

namespace pp {

void Level_5_controller::start() {
    Instance = this;
}

void Level_5_controller::update() {
    if (active && game_object().engine().input().mouse_button_down(0)) {
        choose_box();
    }
}

void Level_5_controller::choose_box() {
    const Camera* camera = cam.get();
    if (!camera) {
        return;
    }
    const Ray ray = camera->screen_point_to_ray(game_object().engine().input().mouse_position());
    RaycastHit hit;
    if (!Physics::raycast(ray, hit, std::numeric_limits<float>::infinity(), box_layer)) {
        return;
    }
    // Something on the boxes' layer that is not a box leaves the choice open.
    Level_5_boxControl* box =
        hit.game_object ? hit.game_object->get_component<Level_5_boxControl>() : nullptr;
    if (!box) {
        return;
    }
    // Cleared only after a box is found, so a miss can be retried but a later press cannot choose
    // another box.
    active = false;
    box->hide_other_boxes();
    box->hide_msg_choose_box();
    // Kept here because the timer's start button reaches the candy through this field.
    control_dalgona_chosen = box->get_active_dalgona();
    box->show_dagona();
    box->move_cam_move_cover();
}

void Level_5_controller::start_game() {
    if (Level_5_Control_Dalgona* candy = control_dalgona_chosen.get()) {
        candy->active = true;
    }
}

void Level_5_controller::show_win_panel() {
    set_shown(win_panel, true);
}

void Level_5_controller::show_lose_panel() {
    set_shown(lose_panel, true);
}

}  // namespace pp
