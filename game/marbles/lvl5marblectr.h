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
    Routine stopmarble();
    Routine winplayer();
    Ref<Rigidbody> rig;
    Vec3 v{0.0f};
};

}  // namespace pp
