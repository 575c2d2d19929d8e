#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "engine/physics/layer_mask.h"

namespace pp {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
    Force,           // force × step time, applied as an impulse at the next step
    Impulse,         // an impulse (kg·m/s) applied at the next step
    VelocityChange,  // a velocity change, whatever the mass
    Acceleration,    // acceleration × step time, whatever the mass
};

// Frozen axes of a body, in world axes.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool has_flag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// A simulated body. Colliders on its object and on descendants without a body of their own make
// its shape. A dynamic body drives its transform; a kinematic one follows its transform and pushes
// dynamic bodies out of the way. Moving the transform by code teleports the body.
class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    // A mass of zero or less (or not a number) makes the body static, with a warning.
    void set_mass(float mass);

    Vec3 velocity() const;
    // A velocity that is not a number is refused with a warning.
    void set_velocity(const Vec3& velocity);
    Vec3 angular_velocity() const;  // radians per second
    void set_angular_velocity(const Vec3& velocity);

    void add_force(const Vec3& force, ForceMode mode = ForceMode::Force);
    void add_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool is_kinematic() const { return m_kinematic; }
    void set_kinematic(bool kinematic);
    bool use_gravity() const { return m_use_gravity; }
    void set_use_gravity(bool use);

    // Linear drag: each step the velocity is multiplied by 1 / (1 + drag × dt).
    float drag() const { return m_drag; }
    void set_drag(float drag);
    float angular_drag() const { return m_angular_drag; }
    void set_angular_drag(float drag);

    RigidbodyConstraints constraints() const { return m_constraints; }
    void set_constraints(RigidbodyConstraints constraints);

    // Switched off, the body still reports its contacts but neither pushes nor is pushed by
    // other bodies (a crowd that walks into a player without shoving it). On by default.
    bool contact_response() const { return m_contact_response; }
    void set_contact_response(bool on);

    // Layers this body passes through: no contact, no push and no report with their colliders,
    // whatever the world's layer rules say. Empty by default.
    LayerMask exclude_layers() const { return m_exclude_layers; }
    void set_exclude_layers(LayerMask layers) {
        m_exclude_layers = layers;
        Transform::note_edit();
    }

    // The body's world pose as the simulation holds it.
    Vec3 position() const;
    Quat rotation() const;

    bool is_sleeping() const;
    void wake_up();

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    void notify_changed(bool rebuild);

    float m_mass = 1.0f;
    bool m_static_mass = false;  // a bad mass made the body static
    Vec3 m_velocity{0.0f};
    Vec3 m_angular_velocity{0.0f};
    Vec3 m_pending_impulse{0.0f};
    Vec3 m_pending_velocity_change{0.0f};
    Vec3 m_pending_torque_impulse{0.0f};
    Vec3 m_pending_angular_change{0.0f};
    bool m_kinematic = false;
    bool m_use_gravity = true;
    float m_drag = 0.0f;
    float m_angular_drag = 0.05f;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    bool m_contact_response = true;
    LayerMask m_exclude_layers = LayerMask::none();

    PhysicsWorld* m_world = nullptr;
    BodyRecord* m_record = nullptr;
};

}  // namespace pp
