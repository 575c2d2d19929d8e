#pragma once

#include <cstddef>
#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/math/ray.h"
#include "engine/physics/collision.h"
#include "engine/physics/layer_mask.h"

namespace pp {

class Collider;
class Rigidbody;
struct PhysicsWorldImpl;

// The rigid-body simulation (Bullet underneath). It steps once per physics step, after the
// components' fixed_update: it takes the transforms that code moved, simulates, writes the dynamic
// bodies back to their transforms and then reports the contacts of that step.
//
// Contacts: two solid colliders report enter, then stay in each later step while they touch, when
// at least one of them belongs to a dynamic body. A trigger reports an entry once per entry to both
// sides, when at least one side belongs to a body (kinematic or dynamic).
class PhysicsWorld : public EngineSystem {
  public:
    static constexpr Vec3 k_default_gravity{0.0f, -9.81f, 0.0f};

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int order() const override { return -100; }
    void fixed_step(float dt) override;
    // Every scene starts with the default gravity.
    void scene_loaded(int build_index) override;

    Vec3 gravity() const { return m_gravity; }
    // Changes the gravity of every body that uses gravity; wakes sleeping bodies.
    void set_gravity(const Vec3& gravity);

    // Whether objects on these two layers collide (all pairs do unless switched off).
    void set_layer_collision(int layer_a, int layer_b, bool collide);
    bool layers_collide(int layer_a, int layer_b) const;

    // The nearest collider along the ray on a layer of `mask`, within `max_distance` (unlimited by
    // default). A zero or non-finite direction is refused with a warning.
    bool raycast(const Ray& ray, RaycastHit& hit, float max_distance = std::numeric_limits<float>::infinity(),
                 LayerMask mask = LayerMask::all(), QueryTriggers triggers = QueryTriggers::Collide);

    std::size_t body_count() const;
    std::size_t collider_count() const;
    Engine& engine() const { return *m_engine; }

  private:
    friend class Rigidbody;
    friend class Collider;
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    void body_changed(Rigidbody& body, bool rebuild);
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void collider_changed(Collider& collider);
    Vec3 body_velocity(const Rigidbody& body) const;
    Vec3 body_angular_velocity(const Rigidbody& body) const;
    void set_body_velocity(Rigidbody& body, const Vec3& v);
    void set_body_angular_velocity(Rigidbody& body, const Vec3& w);
    Vec3 body_position(const Rigidbody& body) const;
    Quat body_rotation(const Rigidbody& body) const;
    bool body_sleeping(const Rigidbody& body) const;
    void wake_body(Rigidbody& body);
    Rigidbody* owner_of(const Collider& collider) const;

    Engine* m_engine;
    Vec3 m_gravity = k_default_gravity;
    std::unique_ptr<PhysicsWorldImpl> m_impl;
};

// Game-facing entry points to the current engine's physics world.
struct Physics {
    static bool raycast(const Ray& ray, RaycastHit& hit,
                        float max_distance = std::numeric_limits<float>::infinity(),
                        LayerMask mask = LayerMask::all(), QueryTriggers triggers = QueryTriggers::Collide) {
        return Engine::current().system<PhysicsWorld>().raycast(ray, hit, max_distance, mask, triggers);
    }
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float max_distance = std::numeric_limits<float>::infinity(),
                        LayerMask mask = LayerMask::all()) {
        return raycast(Ray{origin, direction}, hit, max_distance, mask);
    }
    static Vec3 gravity() { return Engine::current().system<PhysicsWorld>().gravity(); }
    static void set_gravity(const Vec3& g) { Engine::current().system<PhysicsWorld>().set_gravity(g); }
};

}  // namespace pp
