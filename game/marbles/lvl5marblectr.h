#pragma once

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"

namespace pp {

// On each marble: its landing, braking and coming to rest, handing the turn back, and reaching
// the goal, which wins the level.
class lvl5marblectr : public Component {
  public:
    bool stop = false;      // has touched the ground
    bool onetime = false;   // its coming to rest has been handled
    bool timerone = false;  // its first ground contact has been handled
    bool finish = false;    // has entered the goal

  protected:
    void start() override;
    void update() override;
    void on_collision_enter(const Collision& collision) override;
    void on_trigger_enter(Collider& other) override;

  private:
    // The last marble stopped or left without going in: the level is lost.
    void lose_if_last();
    static constexpr float k_gone_below = -3.0f;
    bool left = false;
    int number = 0;  // 1 for the first marble thrown
    Routine stopmarble();
    Routine winplayer();
    Ref<Rigidbody> rig;
    Vec3 v{0.0f};
};

}  // namespace pp
