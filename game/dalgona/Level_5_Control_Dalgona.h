#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "game/dalgona/PathAnimation.h"

namespace pp {

class Level_5_timer;

// One candy: while the pointer is held the needle runs along the stamped outline, and each check
// point it reaches turns its segment carved; the last one wins. A stroke held for `max_time`
// breaks the candy; its last 1.5 s are a warning with failure haptics.
class Level_5_Control_Dalgona : public Component {
  public:
    Ref<PathAnimation> dot_path;
    Ref<Animator> anim;
    std::vector<Ref<GameObject>> list_dalgona_part_pos;
    Ref<GameObject> dalgona_center;
    std::vector<Ref<GameObject>> dalgona_parts;
    std::vector<Ref<GameObject>> dalgona_break_parts;
    std::vector<Ref<GameObject>> dalgona_center_break_parts;
    int actual_part = 0;
    Ref<GameObject> needle;
    bool active = false;
    float max_time = 0.0f;
    float timer = 0.0f;
    std::string actual_anim;
    float vibrate_timer_success = 0.0f;
    float vibrate_max_times_success = 0.0f;
    float vibrate_timer_failure = 0.0f;
    float vibrate_max_times_failure = 0.0f;

    void check_reached_finish_part();

    // The warning starts this long before the stroke limit.
    static constexpr float k_warning_seconds = 1.5f;
    // How near the needle's tip must come to a check point to take it.
    static constexpr float k_reach = 0.2f;

  protected:
    void start() override;
    void update() override;

  private:
    void check_click_timeout();
    void animate_needle(const std::string& name);
    void success_vibrate();
    void failure_vibrate();
    Routine show_win();
    Routine show_lose();
    // Stops and hides the countdown and finds it for later.
    void end_countdown();

    Ref<Level_5_timer> timer_script;
};

}  // namespace pp
