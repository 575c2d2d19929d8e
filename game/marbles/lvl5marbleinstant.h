#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

// The spawner at the throw spot: creates the marbles one at a time (five at most), hides their
// HUD icons, holds the level's win and lose flags and runs the lose sequence.
class lvl5marbleinstant : public Component {
  public:
    static constexpr int k_marbles = 5;

    bool insmarble = false;  // a marble is waiting or rolling
    bool lose = false;
    bool win = false;
    bool onetime = false;  // the lose sequence has started
    Prefab mrbl;
    int i = 0;  // marbles created so far
    std::vector<Ref<GameObject>> mrbimg;

  protected:
    void start() override;
    void update() override;

  private:
    void next_marble();
    Routine dieplayer();
};

}  // namespace pp
