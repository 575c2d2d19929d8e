#pragma once

#include "game/guard/GuardDay.h"

namespace pp {

class Camera;

// The second guard day: racers jump one at a time along a bridge of glass steps; a racer on a
// wrong glass is a loser and holds every next jump until it is shot.
class GameManager_2 : public GuardDay {
  public:
    Ref<GameObject> JumpingEdge;
    Ref<GameObject> finalPos;
    Ref<GameObject> StepsParent;
    Ref<Camera> cam;

    void TapToStart() { GameStart = true; }

  protected:
    void update() override;
};

}  // namespace pp
