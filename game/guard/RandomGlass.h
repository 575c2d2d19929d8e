#pragma once

#include "engine/core/engine.h"

namespace pp {

class GameManager_2;

// One step of the second day's bridge: its two glasses, one of them the right one, which glows
// green for a second after the start.
class RandomGlass : public Component {
  public:
    Ref<GameObject> rightGlass;
    Ref<GameObject> WrongGlass;

    Routine TurnToTransoarent();

  protected:
    void start() override;
    void update() override;

  private:
    Ref<GameManager_2> gameManager;
    bool ShowIt = true;
    bool m_showing = false;
};

}  // namespace pp
