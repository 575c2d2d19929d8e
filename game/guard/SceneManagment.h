#pragma once

#include <string>

#include "engine/core/engine.h"

namespace pp {

// The guard days' scene switcher, bound to the panels' buttons.
class SceneManagment : public Component {
  public:
    // Set on the third day only: going on from it counts a day.
    bool Gameplay3 = false;
    std::string TargetScene;

    void ReloadScene();
    void NextScene();
};

}  // namespace pp
