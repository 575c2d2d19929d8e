#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class AudioSource;
class Text;

// What the three guard days' managers share: the start, the shot sound, the losers still to be
// shot, the day label and the end-of-day panels.
class GuardDay : public Component {
  public:
    bool GameStart = false;
    Ref<AudioSource> AS;
    int LosersCount = 0;
    Ref<Text> Day;
    Ref<GameObject> SuccesMenu;
    Ref<GameObject> FailedMenu;
    bool Succes = false;
    // Which of the three guard days this scene is (1 to 3); 0 leaves it out of the label.
    int day_of_three = 0;
    bool Failed = false;

    // The stored day count is held to 0 .. k_last_day, so the label's round never passes 999.
    static constexpr int k_last_day = 998;
    static int stored_day();

    bool over() const { return Succes || Failed; }
    // How long before the end of this frame's last physics step the tap being handled was made
    // (negative when it came after that step): what a start tap's clocks and runs make up.
    float tap_lead() const;
    // A shot hit a character of the day: a loser counts down, anyone else fails the day. Once the
    // day is over a hit changes nothing.
    void count_hit(bool loser);

  protected:
    // Sets the day label: "Day K of 3" for this scene's day, and from the second round of the three
    // days on the round, the stored day count plus one. Without a day of three: "Day N", N the round.
    void start() override;
    // 1.5 s, then the failure panel if the day failed, else the success panel.
    Routine ShowMenu();
    // Starts ShowMenu the first time it is called, and never again: a day ends once.
    void end_day();

  private:
    bool m_ending = false;
};

// Hides every body of a character but one drawn at random.
void show_one_body(const std::vector<Ref<GameObject>>& bodies);

}  // namespace pp
