#pragma once

#include "engine/core/engine.h"

namespace pp {

class lvl2playerctr;
class MeshRenderer;

// The player's breath, drawn as a thin bar under its health bar: blue while there is breath to
// run on, orange and blinking while the player is winded.
class BreathBar : public Component {
  public:
    Ref<lvl2playerctr> player;
    Ref<GameObject> back;  // the empty bar behind it, blinking while the player is winded
    Ref<GameObject> fill;  // the mesh drawn at the breath's length
    float width = 0.9f;    // metres at full breath

  protected:
    void late_update() override;

  private:
    float m_blink = 0.0f;
};

}  // namespace pp
