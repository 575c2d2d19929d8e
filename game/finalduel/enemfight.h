#pragma once

#include "engine/core/engine.h"

namespace pp {

// The boss of the final duel: kicks the player every 0.6 s for a random share of its health
// while the fight is on, and lies defeated once its own bar is empty.
class enemfight : public Component {
  public:
    Ref<GameObject> mnplayer;
    bool kick = false;
    bool fight = false;
    bool die = false;
    bool win = false;

    void kicking();

    // The share of the player's health one kick takes, drawn per kick.
    static constexpr float k_min_damage = 0.025f;
    static constexpr float k_max_damage = 0.1f;
    // The boss squares up for this long before its first kick, so a player who finds KICK a
    // moment late still has a fight.
    static constexpr float k_warm_up = 2.0f;

  protected:
    void start() override;
    void update() override;

  private:
    Routine keppkicking();
    double m_fight_since = -1.0;
};

}  // namespace pp
