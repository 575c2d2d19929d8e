#pragma once

#include "engine/core/engine.h"

namespace pp {

class Level_4_Controller;
class Level_4_Timer;

// The bridge's start panel: its button lets play begin and starts the countdown.
class Level_4_Ui : public Component {
  public:
    Ref<GameObject> panel_InGame;
    Ref<GameObject> panel_start;
    Ref<Level_4_Timer> timer_script;

    void btn_start();

  protected:
    void start() override;

  private:
    Ref<Level_4_Controller> control_script;
};

}  // namespace pp
