/*
 * Connects a body component to the physics world. Once on_enable() has stored the world pointer,
 * velocity, pose and sleep calls go through it; before that they use the component's own members
 * or its transform. Setters store their value here, and some then pass a rebuild flag through
 * notify_changed(). Forces and torques are not applied here: they add up in four pending sums that
 * the world, as a friend, can reach.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace pp {

namespace {

// One bad component fails the whole vector, so (1, NaN, 0) and (1, infinity, 0) are both refused.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// With no current engine the text is dropped, so setters can still be called outside a running
// engine.
void warn(const Component& c, const std::string& text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().warning(c.type_name() + " on \"" + c.name() + "\": " + text);
    }
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (m_world && m_record) {
        m_world->remove_body(*this);
    }
}

void Rigidbody::on_enable() {
    // From here on the velocity and pose methods take their world branch instead of reading the
    // members.
    m_world = &game_object().engine().system<PhysicsWorld>();
    m_world->add_body(*this);
}

void Rigidbody::on_disable() {
    if (m_world) {
        m_world->remove_body(*this);
    }
}

// Without a world and a record nothing is sent, but the caller has already stored the new value.
// Mass, kinematic and contact response pass true; gravity and constraints pass false.
void Rigidbody::notify_changed(bool rebuild) {
    if (m_world && m_record) {
        m_world->body_changed(*this, rebuild);
    }
}

void Rigidbody::set_mass(float mass) {
    // Zero, negative, infinite and NaN masses end up the same way: mass 0 with the static flag
    // set. A later valid mass clears the flag again.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        warn(*this, "a mass of " + std::to_string(mass) + " is not positive; the body is static");
        m_mass = 0.0f;
        m_static_mass = true;
    } else {
        m_mass = mass;
        m_static_mass = false;
    }
    notify_changed(true);
}

Vec3 Rigidbody::velocity() const {
    return m_world ? m_world->body_velocity(*this) : m_velocity;
}

void Rigidbody::set_velocity(const Vec3& velocity) {
    // Returning before the write keeps the previous velocity, so a NaN never reaches the world or
    // the member.
    if (!finite(velocity)) {
        warn(*this, "a velocity that is not a number was refused");
        return;
    }
    if (m_world) {
        m_world->set_body_velocity(*this, velocity);
    } else {
        m_velocity = velocity;
    }
}

Vec3 Rigidbody::angular_velocity() const {
    return m_world ? m_world->body_angular_velocity(*this) : m_angular_velocity;
}

void Rigidbody::set_angular_velocity(const Vec3& velocity) {
    if (!finite(velocity)) {
        warn(*this, "an angular velocity that is not a number was refused");
        return;
    }
    if (m_world) {
        m_world->set_body_angular_velocity(*this, velocity);
    } else {
        m_angular_velocity = velocity;
    }
}

void Rigidbody::add_force(const Vec3& force, ForceMode mode) {
    if (!finite(force)) {
        warn(*this, "a force that is not a number was refused");
        return;
    }
    // Continuous modes are scaled by the fixed step, one-off modes are not. With a step of 0.02 s,
    // a Force of 50 adds an impulse of 1, while an Impulse of 50 adds 50.
    const float dt = Engine::fixed_delta_time();
    switch (mode) {
        case ForceMode::Force:
            m_pending_impulse += force * dt;
            break;
        case ForceMode::Impulse:
            m_pending_impulse += force;
            break;
        // Kept apart from the impulses because a velocity change does not depend on mass, whereas
        // an impulse must still be divided by it.
        case ForceMode::VelocityChange:
            m_pending_velocity_change += force;
            break;
        case ForceMode::Acceleration:
            m_pending_velocity_change += force * dt;
            break;
    }
}

void Rigidbody::add_torque(const Vec3& torque, ForceMode mode) {
    if (!finite(torque)) {
        warn(*this, "a torque that is not a number was refused");
        return;
    }
    // Same scaling as add_force(), but into the two angular sums.
    const float dt = Engine::fixed_delta_time();
    switch (mode) {
        case ForceMode::Force:
            m_pending_torque_impulse += torque * dt;
            break;
        case ForceMode::Impulse:
            m_pending_torque_impulse += torque;
            break;
        case ForceMode::VelocityChange:
            m_pending_angular_change += torque;
            break;
        case ForceMode::Acceleration:
            m_pending_angular_change += torque * dt;
            break;
    }
}

void Rigidbody::set_kinematic(bool kinematic) {
    // Setting the same value again returns early, which avoids a needless rebuild.
    if (kinematic == m_kinematic) {
        return;
    }
    m_kinematic = kinematic;
    notify_changed(true);
}

void Rigidbody::set_contact_response(bool on) {
    if (on == m_contact_response) {
        return;
    }
    m_contact_response = on;
    notify_changed(true);
}

void Rigidbody::set_use_gravity(bool use) {
    if (use == m_use_gravity) {
        return;
    }
    m_use_gravity = use;
    notify_changed(false);
}

void Rigidbody::set_drag(float drag) {
    // Negative drag would make the factor 1 / (1 + drag × dt) speed the body up, or divide by
    // zero: drag -50 with a step of 0.02 gives 1 - 1 = 0.
    if (!std::isfinite(drag) || drag < 0.0f) {
        warn(*this, "a drag of " + std::to_string(drag) + " is not allowed; it is set to 0");
        drag = 0.0f;
    }
    m_drag = drag;
}

void Rigidbody::set_angular_drag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        warn(*this, "an angular drag of " + std::to_string(drag) + " is not allowed; it is set to 0");
        drag = 0.0f;
    }
    m_angular_drag = drag;
}

void Rigidbody::set_constraints(RigidbodyConstraints constraints) {
    m_constraints = constraints;
    // Multiplies by 0 on frozen axes and 1 on the others: with FreezePositionX, (3, 4, 5) becomes
    // (0, 4, 5). Combined values such as FreezeAll work too, since has_flag() needs just one
    // shared bit.
    m_velocity *= Vec3{has_flag(constraints, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                       has_flag(constraints, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                       has_flag(constraints, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
    notify_changed(false);
}

Vec3 Rigidbody::position() const {
    return m_world ? m_world->body_position(*this) : game_object().transform().position();
}

Quat Rigidbody::rotation() const {
    return m_world ? m_world->body_rotation(*this) : game_object().transform().rotation();
}

bool Rigidbody::is_sleeping() const {
    // A body that has no world yet counts as awake.
    return m_world && m_world->body_sleeping(*this);
}

void Rigidbody::wake_up() {
    if (m_world) {
        m_world->wake_body(*this);
    }
}

}  // namespace pp
