#pragma once

#include "game/guard/SniperScope.h"

namespace pp {

class GameManager;

// The first day's scope: opens only on red, and a hit racer goes under "eliminate".
class FpsCamera : public SniperScope {
  public:
    Ref<GameManager> gameManager;

  protected:
    bool game_started() const override;
    bool day_over() const override;
    bool aim_allowed() const override;
    bool closes_when_over() const override { return false; }
    Ref<Text> day_label() const override;
    Ref<AudioSource> shot_sound() const override;
    bool hit(GameObject& object, bool& loser) override;
    void count(bool loser) override;
};

}  // namespace pp
