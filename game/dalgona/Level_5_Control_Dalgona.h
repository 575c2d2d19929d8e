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
// breaks the candy; its last 1.5 s are a warning with failure haptics. A careless hand breaks it
// too: a finger that slides far from where it went down, or jabs in quick succession. Each danger
// is warned of first (the needle turns red and shakes hard, and a creak sounds).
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
    // The countdown ran out: the needle stops for good.
    void time_up();
    // One of the dangers is close: the stroke's limit, a slide or a jab.
    bool warning() const { return m_warning; }

    // The warning starts this long before the stroke limit.
    static constexpr float k_warning_seconds = 1.5f;
    // How near the needle's tip must come to a check point to take it.
    static constexpr float k_reach = 0.2f;
    // A slide this far from where the finger went down, as a share of the screen's height, cracks
    // the candy; the warning comes at two thirds of it.
    static constexpr float k_slip = 0.12f;
    // Each press is a jab that wears off at this rate a second; this many at once crack the candy
    // (four presses within a few tenths of a second), one fewer warns.
    static constexpr float k_jab_fade = 2.0f;
    static constexpr float k_jabs = 3.5f;

  protected:
    void start() override;
    void update() override;

  private:
    void check_click_timeout();
    // Cracks the candy through a careless hand; `why` goes to the log.
    void crack(const char* why);
    // `call` is what the carving panel says while in danger; none when safe.
    void set_warning(const char* call);
    void animate_needle(const std::string& name);
    void success_vibrate();
    void failure_vibrate();
    Routine show_win();
    Routine show_lose();
    // Stops and hides the countdown and finds it for later.
    void end_countdown();

    Ref<Level_5_timer> timer_script;
    Vec2 m_down_at{0.0f};
    float m_jab_load = 0.0f;
    bool m_warning = false;
};

}  // namespace pp
