#pragma once

#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace pp {

class enemfight;
class Collider;

// The final duel's player: waits for the first tap, runs forward on its own while a drag steers
// it across the track, eats food into its bar, runs up to the boss once inside the arena, and
// then trades kicks until one health bar is empty.
class endplayerctr : public Component {
  public:
    Ref<GameObject> looseobj;
    float speed = 7.0f;
    float speedForward = 8.0f;
    bool gamerun = false;
    bool winlevel = false;
    bool stopfolow = false;
    Ref<Image> powerbar;
    Ref<GameObject> boss;
    Ref<GameObject> campos;
    Ref<GameObject> look;
    Ref<GameObject> fightpanel;

    // Bound to the kick control: one tap, one kick. A tap while a kick is under way is kept and
    // kicks as soon as that one ends, so hammering kicks every 0.6 s and stopping stops kicking.
    void kicking();

    bool is_dead() const { return die; }
    bool has_won() const { return win; }
    bool is_kicking() const { return kick; }

    // How far the drag can take the character across the track.
    static constexpr float k_min_x = -4.5f;
    static constexpr float k_max_x = 3.0f;
    // The approach to the boss: its speed, and how close it comes.
    static constexpr float k_approach_speed = 7.0f;
    static constexpr float k_fight_distance = 1.2f;
    static constexpr float k_kick_damage = 0.085f;
    static constexpr float k_kick_period = 0.6f;
    static constexpr float k_food_value = 0.05f;
    static constexpr float k_end_wait = 7.0f;

  protected:
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;
    void on_trigger_enter(Collider& other) override;

  private:
    void steer(float t);
    // Gathers the primary pointer's travel across the screen from this frame's events.
    void follow_drag();
    void approach(float t);
    void face_boss();
    void check_end();
    Routine keppkicking();
    Routine winplayer();
    Routine dieplayer();

    [[maybe_unused]] Vec3 direction{0.0f};  // declared; the level does not use it
    [[maybe_unused]] Vec3 pressPos{0.0f};   // declared; the level does not use it
    Vec3 presspos{0.0f};
    Vec3 actualpos{0.0f};
    bool die = false;
    bool kick = false;
    bool win = false;
    bool m_kick_queued = false;
    // The drag: the pointer that holds it, where it was last seen, and its horizontal travel in
    // pixels that no physics step has steered by yet.
    int m_drag_pointer = 0;
    bool m_dragging = false;
    float m_drag_x = 0.0f;
    float m_drag_pending = 0.0f;
};

}  // namespace pp
