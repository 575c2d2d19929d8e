#pragma once

#include "engine/core/engine.h"

namespace pp {

// Keeps a camera (or any object) where it stood relative to a target at the start, along the
// axes picked by `axes` (1 follows, 0 stays), easing after it so a jolt does not shake the view.
class FollowTarget : public Component {
  public:
    Ref<GameObject> target;
    Vec3 axes{0.0f, 0.0f, 1.0f};
    float speed = 4.0f;  // share of the gap closed per second

  protected:
    void start() override;
    void late_update() override;

  private:
    Vec3 m_offset{0.0f};
};

}  // namespace pp
