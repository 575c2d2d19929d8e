#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

// The shape of an object for contacts, triggers and ray casts. Enabled through the component's
// enabled flag; its collision layer is the object's layer. A trigger reports entries and blocks
// nothing. Sizes are in the object's space and follow its scale.
class Collider : public Component {
  public:
    ~Collider() override;

    bool is_trigger() const { return m_trigger; }
    void set_trigger(bool trigger);
    const Vec3& center() const { return m_center; }
    void set_center(const Vec3& center);
    float friction() const { return m_friction; }
    void set_friction(float friction);
    float bounciness() const { return m_bounciness; }
    void set_bounciness(float bounciness);

    // The body this collider belongs to (on its object or an ancestor), or null.
    Rigidbody* attached_rigidbody() const;

  protected:
    void on_enable() override;
    void on_disable() override;
    void notify_shape_changed();

  private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;

    bool m_trigger = false;
    Vec3 m_center{0.0f};
    float m_friction = 0.6f;
    float m_bounciness = 0.0f;
    PhysicsWorld* m_world = nullptr;
    ColliderRecord* m_record = nullptr;
};

class BoxCollider : public Collider {
  public:
    const Vec3& size() const { return m_size; }
    // Sizes of zero or less are replaced by a small positive size, with a warning.
    void set_size(const Vec3& size);

  private:
    Vec3 m_size{1.0f};
};

class SphereCollider : public Collider {
  public:
    float radius() const { return m_radius; }
    void set_radius(float radius);

  private:
    float m_radius = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); the height includes both caps.
class CapsuleCollider : public Collider {
  public:
    float radius() const { return m_radius; }
    void set_radius(float radius);
    float height() const { return m_height; }
    void set_height(float height);
    int direction() const { return m_direction; }
    void set_direction(int axis);

  private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

// A triangle mesh in the object's space, for static or kinematic geometry. On a dynamic body the
// mesh's convex hull is used instead, with a warning.
class MeshCollider : public Collider {
  public:
    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_indices; }
    // Three indices per triangle; triangles with an index out of range are dropped with a warning.
    void set_mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);

  private:
    std::vector<Vec3> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

}  // namespace pp
