#pragma once

#include "game/guard/GuardDay.h"

namespace pp {

class PickLosers;

// The third guard day: the picker marks losers (and now and then winners) out of the crowd; the
// day is won once the crowd is empty and every loser is shot.
class GameManager_3 : public GuardDay {
  public:
    Ref<PickLosers> pickLosers;

    void TapToStart();

  protected:
    void update() override;
};

}  // namespace pp
