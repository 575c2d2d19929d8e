#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"

namespace pp {

// A closed box on the table: it draws which of its candies it holds, and when chosen it hides the
// others, brings the camera over itself and slides its lid off.
class Level_5_boxControl : public Component {
  public:
    std::vector<Ref<Level_5_Control_Dalgona>> list_control_dalgona;
    Ref<GameObject> cam_pos;
    Ref<Camera> cam;
    Ref<GameObject> box_cover;
    Ref<GameObject> cover_pos_to_move;
    Ref<Level_5_Control_Dalgona> control_dalgona_chosen;
    std::vector<Ref<GameObject>> other_boxes;
    Ref<GameObject> txt_choose_case;
    Ease ease = Ease::Linear;
    Ref<GameObject> panel_timer;

    void show_dagona();
    Level_5_Control_Dalgona* get_active_dalgona() const { return control_dalgona_chosen.get(); }
    void hide_other_boxes();
    void hide_msg_choose_box();
    void move_cam_move_cover();

    static constexpr float k_camera_seconds = 1.0f;
    static constexpr float k_cover_seconds = 0.6f;

  protected:
    void start() override;

  private:
    Sequence sequence;
};

}  // namespace pp
