#pragma once

#include "engine/core/engine.h"

namespace pp {

class PlayerController;

// The doll: sings while the gauge fills (green), turns to face the field, announces red light,
// searches and turns back. `animcor` is set for the whole red phase.
class enemCtr : public Component {
  public:
    float mytimer = 5.0f;  // time left in the green phase; the scene's value is the first one's length
    bool onetime = false;
    bool firsttime = false;
    bool endcount = false;
    bool startturn = false;
    bool animcor = false;
    int i = 0;
    float a = 1.0f;
    float timestage = 0.0f;
    // Seconds from the first sign of red (the song stops, the doll starts to turn) in which a
    // player still moving can stop in time: nobody reacts in no time.
    float reaction_time = 0.25f;
    // How long before the end of the frame that started the run the start tap was made.
    float head_start = 0.0f;

    // Red light, and past the moment a player could have reacted to it.
    bool sees_movement() const;

  protected:
    void start() override;
    void update() override;

  private:
    float yaw() const;
    void set_yaw(float yaw);
    Routine singagain(float late);
    Ref<PlayerController> pc;
    double m_red_since = 0.0;
    float m_turn_late = 0.0f;  // how long before this frame the turn back was due
};

}  // namespace pp
