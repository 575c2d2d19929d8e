#pragma once

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace pp {

class Level_4_Controller;

// The bridge's countdown: from the start button until a fall, the finish, or zero, where the
// whole bridge breaks and the player drops.
class Level_4_Timer : public Component {
  public:
    Ref<GameObject> lose_panel;
    Ref<GameObject> InGame_panel;
    bool active = false;
    Ref<Text> text_timer;
    float total_time = 0.0f;  // counts left
    float max_time = 0.0f;    // seconds per count
    float timer = 0.0f;

  protected:
    void start() override;
    void update() override;

  private:
    void show_time();
    Routine show_lose_panel();
    Ref<Level_4_Controller> control_script;
};

}  // namespace pp
