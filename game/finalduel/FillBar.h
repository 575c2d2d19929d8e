#pragma once

#include "engine/core/engine.h"

namespace pp {

// Shows the fill of the image on its object as a bar in the world: the object's own mesh is
// stretched along x from the bar's left end to the fill's share of `width`.
class FillBar : public Component {
  public:
    float width = 1.0f;
    float height = 0.1f;
    float depth = 0.02f;

  protected:
    void start() override;
    void late_update() override;

  private:
    Vec3 m_origin{0.0f};  // the local position of the bar's middle
};

}  // namespace pp
