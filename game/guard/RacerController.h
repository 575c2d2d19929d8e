#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class Animator;
class Collider;
class GameManager_2;
class Jumping;
class Outline;
class ParticleSystem;
class Rigidbody;

// One glass jumper of the second day: walks to the jumping edge, then leaps from step to step; on
// a wrong glass it is a loser and waits there to be shot.
class RacerController : public Component {
  public:
    std::vector<Ref<GameObject>> RacerBodeys;
    Ref<GameManager_2> gameManager;
    Ref<Rigidbody> rb;
    Ref<Collider> BodeyCol;
    Ref<Outline> outline;
    Ref<ParticleSystem> hitEffect;
    Ref<Animator> animator;
    Ref<Jumping> launcher;
    bool Loser = false;
    bool Dead = false;
    int StepIndex = 0;

    // Speed of the walk to the jumping edge, units per second.
    static constexpr float k_walk_speed = 18.0f;

    // The next leap, `Delay` seconds on and once no loser stands.
    void Jump(float Delay);

  protected:
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;

  private:
    GameObject* random_glass_of(int step) const;
    // The wrong glass gives way under a loser once it is shot.
    void break_wrong_glass();
    void leap();

    // A wait that ends within this of a physics step ends at it.
    static constexpr float k_step_slack = 1e-4f;

    std::vector<Ref<GameObject>> UsedGlass;
    bool jumped = false;
    Ref<GameObject> parent;
    Ref<GameObject> m_wrong_glass;
    bool m_jump_pending = false;
    float m_jump_wait = 0.0f;
};

}  // namespace pp
