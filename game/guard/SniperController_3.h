#pragma once

#include "game/guard/SniperScope.h"

namespace pp {

class GameManager_3;

// The third day's scope: a closer zoom, and a hit character goes under the manager.
class SniperController_3 : public SniperScope {
  public:
    Ref<GameManager_3> gameManager;

  protected:
    GuardDay* day() const override;
    float open_fov() const override { return 25.0f; }
    bool hit(GameObject& object, bool& loser) override;
};

}  // namespace pp
