#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/math/vec.h"
#include "engine/ui/text.h"

namespace pp {

// The level scene's HUD and flow: level label, start, gameplay, win and lose panels, the
// countdown with its tick, and the start, retry and next-level buttons.
class UiManager : public Component {
  public:
    inline static Ref<UiManager> instance;
    Ref<Text> LevelText;
    Ref<Text> secondmessage;
    bool skinEnter = false;
    Ref<GameObject> red;  // carries the red-light gauge's image
    Ref<GameObject> green;
    Ref<GameObject> ingamepanel, playerSelectionPanel;
    Ref<GameObject> startpanel;
    Ref<GameObject> gameplaypanel;
    Ref<GameObject> losepanel;
    Ref<GameObject> winpanel;
    Ref<GameObject> wineffet;
    Ref<Text> timershow;
    float t = 65.0f;  // time left in seconds; runs below 0 once time is up
    bool startcount = false;
    Prefab bloodeefect;
    Ref<Text> txtpr;  // rich text; written only on level index 0
    Ref<GameObject> tutorial;
    Color clr;
    Ref<GameObject> redlightobj;

    // Presentation hooks set by the scene: the lose panel's line saying why (asked when the panel
    // shows), and the win panel's figures of the whole run (written when it shows, if set).
    Ref<Text> lose_why;
    std::function<std::string()> why_lost;
    Ref<Text> run_figures;

    // Seconds played in this scene, and in the run so far with this scene's.
    float played_seconds() const { return m_played; }
    float run_seconds() const;

    void btnstart();
    void Okay();
    void btnstart2();
    void btnstartlvl5();
    void btn_retry();
    void nextlvl();

    float time_to_tick() const { return ts; }

    // The countdown goes by the level's own clock, through count_down, instead of by frames.
    void count_by_game() { m_counted_by_game = true; }
    // Runs the countdown on by `dt` seconds: its tick each second and its labels.
    void count_down(float dt);

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    void show_gameplay();
    void tell_result();
    // The run's clock: this scene's time goes into the stored total when the scene is left.
    void bank_played_time(bool run_over);
    float ts = 1.0f;
    bool m_counted_by_game = false;
    // A scene change is on its way: the level-flow buttons have done their work.
    bool m_leaving = false;
    float m_played = 0.0f;
    bool m_told_loss = false;
    bool m_told_win = false;
};

}  // namespace pp
