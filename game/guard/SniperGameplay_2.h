#pragma once

#include "game/guard/SniperScope.h"

namespace pp {

class GameManager_2;

// The second day's scope: a hit jumper goes under the manager and falls.
class SniperGameplay_2 : public SniperScope {
  public:
    Ref<GameManager_2> gameManager;

  protected:
    GuardDay* day() const override;
    bool hit(GameObject& object, bool& loser) override;
};

}  // namespace pp
