#pragma once

#include <cstddef>
#include <cstdint>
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

    // The kick button: starts kicking every 0.6 s until the joystick moves, from the fight's
    // first tick at or after the tap (see take_kick_taps).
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

    // The fight's clock: sixty ticks a second of game time, run by this player's physics steps,
    // each tick before the first step that ends after it. Every fighter's turn, every kick and
    // every step of the crowd happens at a tick, so the fight is the same at any frame rate.
    std::int64_t ticks() const { return m_next_tick; }

  protected:
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;
    void on_collision_stay(const Collision& collision) override;

  private:
    void clamp_and_move();
    void breathe();
    void steer();
    void run_clock();
    void tick(std::int64_t n);
    // Taps on the kick button, and the kick key, that this physics step took: they kick from the
    // first tick at or after their time, though the button's own click comes only at the end of
    // the frame.
    void take_kick_taps();
    // Kicks from the first tick at or after `age` seconds before the end of the frame.
    void kick_at_age(double age);
    void start_kicking(std::int64_t n);
    void kick_once();
    void touch(const Collision& collision);
    // The fighter rules on an object touched, searched again only when its components change.
    lvl2playerAi* rules_of(const GameObject& g);
    Routine dieplayer();
    Routine winplayer();
    bool move = false;
    Ref<GameObject> enemplayer;
    std::int64_t m_steps = 0;        // physics steps taken
    std::int64_t m_next_tick = 1;    // the first tick not yet run
    std::int64_t m_kick_tick = 0;    // when the kicking began
    std::int64_t m_tap_tick = -1;    // the tick a tap waits for
    std::uint64_t m_scan_frame = 0;  // the frame whose pointer events were looked at
    std::size_t m_scanned = 0;
    std::vector<float> m_taken_ages;   // of the taps the steps took in that frame
    std::vector<int> m_kick_pointers;  // pointers down on the kick button
    Ref<GameObject> m_kick_button;
    float m_breath = 1.0f;
    bool m_winded = false;
    struct Touched {
        ComponentsSeen seen;
        lvl2playerAi* ai = nullptr;
    };
    std::vector<Touched> m_touched;
};

}  // namespace pp
