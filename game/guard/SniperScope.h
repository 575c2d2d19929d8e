#pragma once

#include "engine/core/engine.h"
#include "engine/physics/layer_mask.h"

namespace pp {

class Camera;
class Text;
class AudioSource;
class TouchArea;
class GuardDay;

// The touch sniper scope that every guard day shares: hold to open and aim by dragging, release
// to fire along the rig's forward, a recoil kick taken back 0.05 s later, and the close delays.
// Each day's scope says what its manager allows and what a hit does.
class SniperScope : public Component {
  public:
    LayerMask CharacterLayer = LayerMask::none();
    Ref<TouchArea> fixedtouch;
    Ref<GameObject> Sniper;
    // Degrees of turn per pixel of drag, between 0 and 5.
    float Sensitivity = 0.1f;
    Ref<GameObject> Scope;
    Ref<Camera> cam;
    Vec3 Recoil{0.0f};

    // A release fires only while the field of view is below this (the scope is open).
    static constexpr float k_fire_below_fov = 50.0f;

    void LookUp();
    Routine CloseScope(float delay);
    void addRecoil();
    void stopRecoil();

  protected:
    void start() override;
    void update() override;

    // The day's manager.
    virtual GuardDay* day() const = 0;
    // Besides the held pointer and a day not over.
    virtual bool aim_allowed() const { return true; }
    virtual float open_fov() const { return 30.0f; }
    // Days 2 and 3 close the scope at once when the day is over.
    virtual bool closes_when_over() const { return true; }
    // Applies the day's hit to the object the ray reported. Returns false when it carries no
    // character of the day; otherwise `loser` says whether it was a marked loser.
    virtual bool hit(GameObject& object, bool& loser) = 0;

  private:
    bool game_started() const;
    bool day_over() const;
    void open();
    void close();
    void fire();
    void show_day(bool on) const;

    float lookVer = 0.0f;
    float lookHor = 0.0f;
    float initialFOV = 60.0f;
    Quat InitialRotation{quat_identity};
    Vec3 RotationBeforeRecoil{0.0f};
    Quat m_aim_before_recoil{quat_identity};
    RandomGenerator m_recoil_random{k_recoil_seed};
    static constexpr std::uint64_t k_recoil_seed = 0x5C0FE;
};

}  // namespace pp
