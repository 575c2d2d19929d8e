#pragma once

#include "engine/core/engine.h"
#include "engine/input/joystick.h"
#include "engine/physics/rigidbody.h"
#include "game/shell/RatePrompt.h"

namespace pp {

// The red-light runner: steered by the joystick, caught by moving while the doll looks, shot at the
// time-out, and winning at the line tagged "win". It also carries the level's rating prompt.
class PlayerController : public RatePrompt {
  public:
    inline static Ref<PlayerController> Instance;  // declared; nothing uses it
    inline static bool canMove = false;

    Ref<Rigidbody> thisRigidbody;
    Ref<Joystick> joystick;
    float moveSpeed = 250.0f;
    float RotSpeed = 0.0f;
    float maxX = 10.0f;
    float maxZ = 50.0f;
    bool GmRun = false;
    bool die = false;
    bool chwya = false;
    bool win = false;
    Ref<GameObject> looseObj;

  protected:
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;
    void show_rate_win_panel() override;

  private:
    void steer(float h, float v);
    void clamp_and_move();
    Routine dieplayer();
    Routine winplayer();
    bool move = false;
};

}  // namespace pp
