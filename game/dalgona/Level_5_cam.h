#pragma once

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace pp {

// The result camera moves of the dalgona level: to the cheering player on a win, to the enemy
// figure drawing its pistol on a loss.
class Level_5_cam : public Component {
  public:
    Ref<GameObject> win_cam_pos;
    Ref<GameObject> lose_cam_pos;
    Ease ease = Ease::Linear;
    Ref<Animator> anim_player;
    Ref<Animator> anim_enemy;

    void win_move();
    void lose_move();
    void animate_player();
    void animate_enemy();

  protected:
    void start() override;

  private:
    // Moves to the pose over 1 s while turning to it over 0.5 s; `then` runs at the end.
    void move_to(const Ref<GameObject>& pose, void (Level_5_cam::*then)());

    Sequence sequence;
};

}  // namespace pp
