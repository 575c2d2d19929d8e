#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/tugofwar/Level_3_Conroller.h"

namespace pp {

// The timing arrow on the tug-of-war bar: each tap pushes it along the bar, it drifts back by
// itself, and while it sits inside the wandering target zone the player's team pulls. Positions
// are local positions in the bar's plane; x runs along the bar.
class Level_3_Arrow : public Component {
  public:
    float arrow_back_speed = 0.0f;
    float arrow_forward_speed = 0.0f;  // the push of one tap, the same at any frame rate
    float max_dist_arrow = 0.0f;
    float min_dist_arrow = 0.0f;
    float dist_between_arrows = 0.0f;  // half-width of the target zone
    Ref<GameObject> pos_min_arrow;
    Ref<Image> filled_bg;
    Ref<GameObject> target;
    std::vector<Color> clrs;  // 0 outside the zone, 1 inside
    std::vector<Ref<GameObject>> list_target_positions;
    Ref<Image> red_bg;
    Ref<Image> white_bg;
    // The call on the red background: tap below the zone, wait above it.
    Ref<Text> red_label;
    int actual_pos = 0;
    float timer = 0.0f;
    float max_time = 0.0f;
    float speed_target = 0.0f;
    bool can_move = false;

    // The drift back and the zone's move over `dt` seconds.
    void decrease_on_x_arrow(float dt);
    void filled_bar();
    void check_between_arrows();
    void change_target_position(float dt);

  protected:
    void start() override;
    void update() override;

  private:
    void set_x(float x);
    bool inside() const;
    // Plays `span` seconds of the contest in slices no longer than a short frame, so a long
    // frame follows the arrow, the zone and the rope as closely as a short one does.
    void advance(float span);
    Ref<Level_3_Conroller> control_script;
};

}  // namespace pp
