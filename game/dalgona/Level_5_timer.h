#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace pp {

class Level_5_controller;

// The dalgona countdown and its start button: counts `total_time` down by one every `max_time`
// seconds once started, and ends the level when it reaches 0.
class Level_5_timer : public Component {
  public:
    inline static Ref<Level_5_timer> instance;

    Ref<GameObject> lose_panel;
    Ref<GameObject> InGame_panel;
    Ref<GameObject> animpanel;
    Ref<GameObject> looseobj;
    bool active = false;
    Ref<Text> text_timer;
    float total_time = 0.0f;
    float max_time = 0.0f;
    float timer = 0.0f;
    Ref<GameObject> guide;
    Ref<GameObject> btn_start;

    void btn_start_game();

    // A count as its shortest decimal text ("40", "2.5").
    static std::string count_text(float value);

  protected:
    void start() override;
    void update() override;

  private:
    void show_count();
    Routine show_lose_panel();

    Ref<Level_5_controller> control_script;
};

}  // namespace pp
