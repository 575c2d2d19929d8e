#pragma once

#include "game/guard/SniperScope.h"

namespace pp {

class GameManager;

// The first day's scope: opens only on red, and a hit racer goes under "eliminate".
class FpsCamera : public SniperScope {
  public:
    Ref<GameManager> gameManager;

  protected:
    GuardDay* day() const override;
    bool aim_allowed() const override;
    bool closes_when_over() const override { return false; }
    bool hit(GameObject& object, bool& loser) override;
};

}  // namespace pp
