/*
 * Keeps an agent's settings and destination request, and leaves path, velocity and mesh queries to
 * the NavMeshWorld it joins while enabled. Setters store values locally and, where needed, raise
 * m_params_dirty instead of calling the world. A destination or warp goes to the world at once
 * when there is one. Without a world, queries return neutral values and requests change only the
 * agent or its transform.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_world.h"

namespace pp {

NavMeshAgent::~NavMeshAgent() {
    // on_disable clears m_world, so an agent that was already disabled is not removed a second
    // time.
    if (m_world) {
        m_world->remove_agent(*this);
    }
}

void NavMeshAgent::on_enable() {
    m_world = &game_object().engine().system<NavMeshWorld>();
    m_world->add_agent(*this);
}

void NavMeshAgent::on_disable() {
    if (m_world) {
        m_world->remove_agent(*this);
        m_world = nullptr;
    }
}

bool NavMeshAgent::set_destination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        if (Engine* e = Engine::current_or_null()) {
            e->log().warning(type_name() + " on \"" + name() +
                             "\": a destination that is not a number was refused");
        }
        return false;
    }
    // The request is stored before the world is called, because apply_destination receives only
    // the agent. With no world, the pending flag stays set and records that the target has not
    // been placed on the mesh.
    m_requested = target;
    m_destination = target;
    m_has_destination = true;
    m_destination_pending = true;
    if (m_world) {
        m_world->apply_destination(*this);
    }
    return true;
}

float NavMeshAgent::remaining_distance() const {
    return m_world ? m_world->remaining_distance(*this) : 0.0f;
}

bool NavMeshAgent::remaining_distance_over(float distance) const {
    // Without a world the remaining distance is 0, so this is true only for a negative distance.
    return m_world ? m_world->remaining_distance_over(*this, distance) : remaining_distance() > distance;
}

void NavMeshAgent::reset_path() {
    if (m_world) {
        m_world->reset_agent(*this);
    } else {
        m_has_destination = false;
        m_destination_pending = false;
    }
}

bool NavMeshAgent::warp(const Vec3& position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        return false;
    }
    if (m_world) {
        return m_world->warp_agent(*this, position);
    }
    transform().set_position(position);
    return true;
}

void NavMeshAgent::set_stopped(bool stopped) {
    // Setting the same state again leaves the parameters clean, so calling this every frame costs
    // nothing extra.
    if (stopped != m_stopped) {
        m_stopped = stopped;
        m_params_dirty = true;
    }
}

bool NavMeshAgent::is_on_nav_mesh() const {
    return m_world && m_world->agent_on_mesh(*this);
}

Vec3 NavMeshAgent::velocity() const {
    return m_world ? m_world->agent_velocity(*this) : Vec3{0.0f};
}

// Corrects the caller's value in place, which is why the setters can ignore the result and store
// it directly: a speed of -2 or NaN is stored as 0. The finite test is needed for infinity, which
// would pass the minimum comparison.
bool NavMeshAgent::check_value(float& value, float minimum, const char* what) {
    if (std::isfinite(value) && value >= minimum) {
        return true;
    }
    if (Engine* e = Engine::current_or_null()) {
        e->log().warning(type_name() + " on \"" + name() + "\": " + what + " " + std::to_string(value) +
                         " is not allowed; using " + std::to_string(minimum));
    }
    value = minimum;
    return false;
}

void NavMeshAgent::parameters_changed() {
    m_params_dirty = true;
}

void NavMeshAgent::set_speed(float speed) {
    check_value(speed, 0.0f, "speed");
    m_speed = speed;
    parameters_changed();
}

void NavMeshAgent::set_acceleration(float acceleration) {
    check_value(acceleration, 0.0f, "acceleration");
    m_acceleration = acceleration;
    parameters_changed();
}

void NavMeshAgent::set_angular_speed(float degrees_per_second) {
    check_value(degrees_per_second, 0.0f, "angular speed");
    m_angular_speed = degrees_per_second;
}

void NavMeshAgent::set_stopping_distance(float distance) {
    check_value(distance, 0.0f, "stopping distance");
    m_stopping_distance = distance;
    // An earlier arrival was judged against the old distance, so it no longer counts.
    m_arrived = false;
    parameters_changed();
}

void NavMeshAgent::set_radius(float radius) {
    // The minimum is above zero, so a radius of 0 becomes 0.01.
    check_value(radius, 0.01f, "radius");
    m_radius = radius;
    parameters_changed();
}

void NavMeshAgent::set_height(float height) {
    check_value(height, 0.01f, "height");
    m_height = height;
    parameters_changed();
}

}  // namespace pp
