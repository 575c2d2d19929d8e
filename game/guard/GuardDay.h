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
    bool Failed = false;

    // The stored day count is held to 0 .. k_last_day, so the label never passes "Day 999".
    static constexpr int k_last_day = 998;
    static int stored_day();

    bool over() const { return Succes || Failed; }
    // A shot hit a character of the day: a loser counts down, anyone else fails the day.
    void count_hit(bool loser);

  protected:
    // Sets the day label to "Day N", N being the stored day count plus one.
    void start() override;
    // 1.5 s, then the failure panel if the day failed, else the success panel.
    Routine ShowMenu();
};

// Hides every body of a character but one drawn at random.
void show_one_body(const std::vector<Ref<GameObject>>& bodies);

}  // namespace pp
