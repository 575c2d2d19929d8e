#pragma once

#include "engine/core/engine.h"

namespace pp {

class Character_Gameplay_3;
class GameManager_3;

// The third day's picker: its object's children are the crowd. After the start it marks a loser
// every 7 to 11 s, and half the time schedules a winner 14 to 20 s later.
class PickLosers : public Component {
  public:
    // Run by the manager.
    Routine PickOne();
    Routine PickWinner();
    // How long before the end of its frame the start tap was made: the first pick counts from it.
    float head_start = 0.0f;

  protected:
    void start() override;

  private:
    GameObject* pick() const;
    void leave_crowd(Character_Gameplay_3& c);

    int WinnersCount = 0;
    int CountIndex = 0;
    Ref<GameManager_3> gameManager;
};

}  // namespace pp
