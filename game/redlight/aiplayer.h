#pragma once

#include "engine/core/engine.h"

namespace pp {

class PlayerController;
class enemCtr;
class Animator;
class Outline;
class BoxCollider;

// A computer contestant: runs on green, freezes on red, and is shot if its draw at a red light
// (one in three) or the time-out dooms it. At the line tagged "win" it turns round and idles.
class aiplayer : public Component {
  public:
    float speed = 3.0f;
    bool firsttime = false;
    bool femal = false;

  protected:
    void start() override;
    void update() override;
    void on_collision_enter(const Collision& collision) override;

  private:
    Routine stayordie();
    // Its own parts, looked up once: they live as long as the contestant.
    Ref<Animator> m_anim;
    Ref<Outline> m_outline;
    Ref<BoxCollider> m_box;
    Ref<PlayerController> pc;
    Ref<enemCtr> ec;
    float a = 1.0f;
    bool die = false;
    bool onetime = false;
    bool win = false;
};

}  // namespace pp
