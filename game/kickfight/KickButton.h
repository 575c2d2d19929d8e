#pragma once

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace pp {

class lvl2playerctr;

// The kick button's look: lit and pulsing while the player keeps kicking, plain otherwise. The
// player takes its taps (and, on a desktop, the space key) at the physics step that holds them.
class KickButton : public Component {
  public:
    Ref<lvl2playerctr> player;
    Ref<Text> caption;
    Color idle{0.95f, 0.45f, 0.1f, 1.0f};
    Color lit{1.0f, 0.85f, 0.15f, 1.0f};

    bool shows_kicking() const { return m_kicking; }

  protected:
    void update() override;

  private:
    bool m_kicking = false;
    float m_phase = 0.0f;
};

}  // namespace pp
