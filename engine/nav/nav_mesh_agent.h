#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

class NavMeshWorld;

// Walks its object over the navigation mesh to a destination, avoiding other agents. It moves the
// object each frame (after update) and keeps walking to the last destination it was given until it
// gets there. The object's origin is the agent's feet.
class NavMeshAgent : public Component {
  public:
    ~NavMeshAgent() override;

    // Sends the agent to the nearest point of the mesh to `target` (an off-mesh target warns once).
    // False, with a warning, for a target that is not a number.
    bool set_destination(const Vec3& target);
    // The point the agent walks to: the requested target placed on the mesh.
    Vec3 destination() const { return m_destination; }
    bool has_destination() const { return m_has_destination; }
    // The length of the path still ahead, along the path; 0 without a destination.
    float remaining_distance() const;
    // Whether remaining_distance() > distance, without measuring the path when the straight line
    // to the end of it is already longer.
    bool remaining_distance_over(float distance) const;
    // Stops and forgets the destination.
    void reset_path();
    // Moves the agent to a point at once, without walking.
    bool warp(const Vec3& position);

    bool is_stopped() const { return m_stopped; }
    void set_stopped(bool stopped);
    bool is_on_nav_mesh() const;
    Vec3 velocity() const;

    float speed() const { return m_speed; }
    void set_speed(float speed);
    float acceleration() const { return m_acceleration; }
    void set_acceleration(float acceleration);
    float angular_speed() const { return m_angular_speed; }  // degrees per second
    void set_angular_speed(float degrees_per_second);
    float stopping_distance() const { return m_stopping_distance; }
    void set_stopping_distance(float distance);
    float radius() const { return m_radius; }
    void set_radius(float radius);
    float height() const { return m_height; }
    void set_height(float height);
    // Turns the object to face where it walks.
    bool update_rotation() const { return m_update_rotation; }
    void set_update_rotation(bool update) { m_update_rotation = update; }

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    friend class NavMeshWorld;
    friend struct NavMeshWorldImpl;
    bool check_value(float& value, float minimum, const char* what);
    void parameters_changed();

    float m_speed = 3.5f;
    float m_acceleration = 8.0f;
    float m_angular_speed = 120.0f;
    float m_stopping_distance = 0.0f;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    bool m_update_rotation = true;
    bool m_stopped = false;

    bool m_has_destination = false;
    bool m_destination_pending = false;
    Vec3 m_requested{0.0f};
    Vec3 m_destination{0.0f};
    bool m_arrived = false;
    bool m_warned_off_mesh = false;
    bool m_warned_start = false;

    // The last destination search: the point, the mesh it was made on and what it found.
    struct NearestSearch {
        unsigned mesh = 0;
        Vec3 point{0.0f};
        bool found = false;
        std::uint64_t ref = 0;
        Vec3 placed{0.0f};
    };
    NearestSearch m_last_search;

    NavMeshWorld* m_world = nullptr;
    int m_crowd_index = -1;
    bool m_params_dirty = true;
    Vec3 m_written{0.0f};  // where the agent last put its object
};

}  // namespace pp
