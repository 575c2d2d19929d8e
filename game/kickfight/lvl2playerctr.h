#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/joystick.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "game/kickfight/components_seen.h"

namespace pp {

class lvl2playerAi;

// The kick-fight player: steered by the joystick, kicks on the kick button until the joystick
// moves again, and wins by living through the countdown.
class lvl2playerctr : public Component {
  public:
    inline static bool canMove = false;

    Ref<Rigidbody> thisRigidbody;
    Ref<Joystick> joystick;
    float moveSpeed = 250.0f;
    float RotSpeed = 0.0f;  // declared; nothing uses it
    float maxX = 10.0f;
    float maxZ = 10.0f;
    bool GmRun = false;
    bool die = false;
    bool chwya = false;
    bool win = false;
    bool stay = false;
    bool kick = false;
    Ref<Image> img;
    Ref<GameObject> looseobj;

    // The kick button: starts kicking every 0.6 s until the joystick moves.
    void kicking();
    // Sets the body's velocity from the joystick.
    void Move();

    // The last living opponent touched (null once it is gone).
    GameObject* opponent() const { return enemplayer.get(); }

    // Running tires: breath (0 to 1) drains while the stick is pushed and comes back while the
    // player stands or kicks. Run out of it and the player is winded, slower than the fighters,
    // until it is back to k_second_wind.
    float breath() const { return m_breath; }
    bool winded() const { return m_winded; }
    static constexpr float k_breath_run_seconds = 6.0f;   // full speed from full breath to none
    static constexpr float k_breath_rest_seconds = 4.0f;  // standing, from none to full
    static constexpr float k_second_wind = 0.4f;
    static constexpr float k_winded_speed = 0.45f;  // of the full speed: about 1.9 m/s

  protected:
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;
    void on_collision_stay(const Collision& collision) override;

  private:
    void clamp_and_move();
    void breathe();
    void touch(const Collision& collision);
    // The fighter rules on an object touched, searched again only when its components change.
    lvl2playerAi* rules_of(const GameObject& g);
    Routine keppkicking(int run);
    Routine dieplayer();
    Routine winplayer();
    bool move = false;
    Ref<GameObject> enemplayer;
    int m_kicks = 0;  // kicking routines started
    float m_breath = 1.0f;
    bool m_winded = false;
    struct Touched {
        ComponentsSeen seen;
        lvl2playerAi* ai = nullptr;
    };
    std::vector<Touched> m_touched;
};

}  // namespace pp
