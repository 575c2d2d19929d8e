#pragma once

#include "engine/core/engine.h"
#include "game/tugofwar/Level_3_Conroller.h"

namespace pp {

// The trigger volume in the gap: a member carried into it drops out of its team, and every drop
// shifts both rope speeds by 0.25 in favour of the other team.
class Level_3_DeadZone : public Component {
  protected:
    void start() override;
    void on_trigger_enter(Collider& other) override;

  private:
    // `step` is added to the back speed and taken from the forward speed.
    void drop(GameObject& member, Level_3_Conroller::Team& team, float step);
    Ref<Level_3_Conroller> control_script;
};

}  // namespace pp
