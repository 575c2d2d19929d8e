#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class AudioSource;
class MeshRenderer;
class Text;

// The first guard day: the doll's light cycle, losers picked from the crowd at each red light,
// the loser counters and the end-of-day panels.
class GameManager : public Component {
  public:
    bool GameStart = false;
    Ref<AudioSource> AS;
    Ref<AudioSource> DollSoundAS;
    Ref<GameObject> DollHead;
    Ref<GameObject> CharactersParent;
    bool RedLight = true;
    bool GreenLight = false;
    Ref<MeshRenderer> FinishLine;
    int LosersCount = 0;
    Ref<GameObject> eliminatedTarget;
    Ref<Text> Day;
    Ref<Text> LosersTotal;
    Ref<Text> RemainingLosers;
    Ref<GameObject> RemainingWindow;
    Ref<GameObject> SuccesMenu;
    Ref<GameObject> FailedMenu;
    bool Succes = false;
    bool Failed = false;

    void TapToStart();

  protected:
    void start() override;
    void update() override;

  private:
    Routine ChangeLightToRed();
    Routine ChangeLightToGreen();
    Routine ShowMenu();
    int crowd_size() const;
    void set_finish_colour(const Color& c);

    int RandomCount = 0;
    float randomDelay = 0.0f;
    std::vector<GameObject*> Racers;
};

// Sets a day manager's label to "Day N", N being the stored day count plus one.
void show_day_label(const Ref<Text>& label);

}  // namespace pp
