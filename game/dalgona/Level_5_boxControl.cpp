/*
 * Draws one candy at start, which has to happen before the level controller copies it through
 * get_active_dalgona and has it shown, and runs the camera and lid tweens once the box is chosen.
 */
#include "game/dalgona/Level_5_boxControl.h"

#include "game/dalgona/set_shown.h"

namespace pp {

void Level_5_boxControl::start() {
    if (list_control_dalgona.empty()) {
        return;
    }
    const int r = Random::range(0, static_cast<int>(list_control_dalgona.size()));
    control_dalgona_chosen = list_control_dalgona[static_cast<std::size_t>(r)];
}

void Level_5_boxControl::show_dagona() {
    if (Level_5_Control_Dalgona* candy = control_dalgona_chosen.get()) {
        candy->game_object().set_active(true);
    }
}

void Level_5_boxControl::hide_other_boxes() {
    for (const auto& box : other_boxes) {
        set_shown(box, false);
    }
}

void Level_5_boxControl::hide_msg_choose_box() {
    set_shown(txt_choose_case, false);
}

void Level_5_boxControl::move_cam_move_cover() {
    Camera* camera = cam.get();
    const GameObject* cam_target = cam_pos.get();
    GameObject* cover = box_cover.get();
    const GameObject* cover_target = cover_pos_to_move.get();
    // One unset reference skips everything, including the panel that appears at the end.
    if (!camera || !cam_target || !cover || !cover_target) {
        return;
    }
    const Ref<GameObject> panel = panel_timer;
    sequence = Sequence::create();
    // The tweens run in turn, 1.0 s for the camera and 0.6 s for the lid, so the panel shows after
    // about 1.6 s.
    sequence
        .append(tween_move(camera->game_object(), cam_target->transform().position(), k_camera_seconds)
                    .set_ease(ease))
        .append(tween_move(*cover, cover_target->transform().position(), k_cover_seconds).set_ease(ease))
        .on_complete([panel] { set_shown(panel, true); });
}

}  // namespace pp
