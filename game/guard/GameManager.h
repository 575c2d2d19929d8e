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
    // How long the racers ran, by the start tap, before the first physics step that saw it.
    float start_lead = 0.0f;

  protected:
    void start() override;
    void update() override;
    void fixed_update() override;

  private:
    // The light keeps to the physics steps, which come at the same times at any frame rate: timed
    // by frames, each switch came up to a frame late and the racers' runs with it.
    void ChangeLightToRed();
    // Times a green phase of `randomDelay` seconds from the next step, less what `lead` already
    // passed of it.
    void ChangeLightToGreen(float lead = 0.0f);
    void end_green_phase();
    int crowd_size() const;
    void set_finish_colour(const Color& c);

    int RandomCount = 0;
    float randomDelay = 0.0f;
    std::vector<GameObject*> Racers;
    // Seconds left of each green phase being timed (the one before the start tap may overlap the
    // tap's own).
    std::vector<float> m_green_left;
    static constexpr float k_step_slack = 1e-4f;
};

}  // namespace pp
