#pragma once

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace pp {

// Keeps the player in view along the bridge: eases toward the player's position plus the offset
// it had when following started, always on the bridge's centre line (x = 0).
class Level_4_cam : public Component {
  public:
    Ref<GameObject> target;
    Vec3 targetLastPos{0.0f};
    Vec3 ofsset{0.0f};
    float speed_cam = 0.0f;  // seconds of the follow tween
    Ease ease = Ease::Linear;
    bool is_active = false;

    void start_follow();

  protected:
    void update() override;

  private:
    Vec3 goal() const;
    Tween tween;
};

}  // namespace pp
