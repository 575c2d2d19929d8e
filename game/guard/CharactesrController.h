#pragma once

#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"

namespace pp {

class Animator;
class GameManager;
class LineRenderer;
class Outline;
class ParticleSystem;
class Rigidbody;

// One racer of the first guard day: runs on green, stands on red; a picked loser runs a moment
// into the red light and stops under the doll's laser; a racer over the finish line walks on.
class CharactesrController : public Component {
  public:
    std::vector<Ref<GameObject>> Players;
    std::vector<OverridePtr> overrideControllers;
    Ref<LineRenderer> Leaser;
    Ref<ParticleSystem> hitEffect;
    Ref<Rigidbody> rb;
    Ref<Animator> animator;
    Ref<Outline> outline;
    float speed = 3.0f;
    bool Loser = false;
    bool Dead = false;
    bool Finish = false;

    // Where winners walk to, and how fast.
    static constexpr float k_walk_off_z = -75.0f;
    static constexpr float k_walk_off_speed = 25.0f;

  protected:
    void start() override;
    // The racer's run, stop and walk keep to the physics steps, as the light does.
    void fixed_update() override;
    void on_trigger_enter(Collider& other) override;

  private:
    // The loser's stop, once its run into the red light has lasted its draw of 0.3 to 0.5 s.
    void DelayToStop();
    void stand();
    void pick_pose();

    Ref<GameManager> gameManager;
    bool stop = false;
    // The loser's run into the red light is timed: one draw, not one a frame.
    bool stopping = false;
    bool m_started = false;
    float m_stop_left = 0.0f;
    static constexpr float k_step_slack = 1e-4f;
    bool ChangeOverr = true;
    int randomOverr = 0;
};

}  // namespace pp
