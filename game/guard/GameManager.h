#pragma once

#include <vector>

#include "game/guard/GuardDay.h"

namespace pp {

class AudioSource;
class MeshRenderer;
class Text;

// The first guard day: the doll's light cycle, losers picked from the crowd at each red light,
// the loser counters and the end-of-day panels.
class GameManager : public GuardDay {
  public:
    Ref<AudioSource> DollSoundAS;
    Ref<GameObject> DollHead;
    Ref<GameObject> CharactersParent;
    bool RedLight = true;
    bool GreenLight = false;
    Ref<MeshRenderer> FinishLine;
    Ref<GameObject> eliminatedTarget;
    Ref<Text> LosersTotal;
    Ref<Text> RemainingLosers;
    Ref<GameObject> RemainingWindow;

    void TapToStart();

  protected:
    void start() override;
    void update() override;

  private:
    Routine ChangeLightToRed();
    Routine ChangeLightToGreen();
    int crowd_size() const;
    void set_finish_colour(const Color& c);

    int RandomCount = 0;
    float randomDelay = 0.0f;
    std::vector<GameObject*> Racers;
};

}  // namespace pp
