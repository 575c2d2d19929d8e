#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class Animator;
class GameManager_3;
class Outline;
class ParticleSystem;

// One of the third day's crowd, facing a random way: a picked loser leaves the crowd and cries, a
// picked winner leaves it and cheers.
class Character_Gameplay_3 : public Component {
  public:
    std::vector<Ref<GameObject>> RacerBodeys;
    Ref<Animator> animator;
    Ref<Outline> outLine;
    Ref<Outline> outLine_2;
    bool Loser = false;
    bool Winner = false;
    bool Dead = false;
    Ref<ParticleSystem> hitEffect;

  protected:
    void start() override;
    void update() override;

  private:
    Ref<GameManager_3> gameManager;
    bool ApplyFunc = true;
};

}  // namespace pp
