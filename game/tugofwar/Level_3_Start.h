#pragma once

#include "engine/core/engine.h"
#include "game/tugofwar/Level_3_Conroller.h"

namespace pp {

// The start panel of the tug of war: its button starts the contest and brings up the timing arrow.
class Level_3_Start : public Component {
  public:
    Ref<GameObject> panel_arrow;
    Ref<GameObject> panel_start;

    void btn_start();

  protected:
    void start() override;

  private:
    Ref<Level_3_Conroller> control_script;
};

}  // namespace pp
