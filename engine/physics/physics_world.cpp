/*
 * Drives the Bullet simulation through one fixed step and answers what bodies and colliders ask of
 * it. Edits mostly just mark records dirty and set `world_edited`, and the next step's `prepare()`
 * brings Bullet up to date. Velocity, wake and constraint changes also go straight to a body that
 * is already in the world. Reads prefer Bullet's live state and fall back to the component or its
 * transform while a body has no place in the world.
 */
#include "engine/physics/physics_world.h"

#include <cstdint>
#include <string>

#include "engine/physics/physics_world_impl.h"

namespace pp {

using namespace physics_detail;

// Members initialise in declaration order, so the engine pointer and gravity are set before the
// implementation receives `*this`.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(&engine), m_impl(std::make_unique<PhysicsWorldImpl>(*this)) {}

// Defaulted here because `unique_ptr` needs the complete `PhysicsWorldImpl` to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt) {
    PhysicsWorldImpl& w = *m_impl;
    ++w.step;
    w.stepping = true;
    w.prepare();
    w.apply_forces(dt);
    w.advance_fast_bodies(dt);
    // Zero substeps makes Bullet advance once by exactly `dt`, with no accumulator or
    // interpolation.
    w.dynamics.stepSimulation(dt, 0, dt);
    // The contact tests are over, so `next_tests()` must now name the following step for changes
    // made by contact handlers.
    w.stepping = false;
    w.stale_bounds.clear();
    w.restore_advanced();
    w.write_back();
    w.report_contacts();
}

void PhysicsWorld::scene_loaded(int /*build_index*/) {
    set_gravity(k_default_gravity);
}

void PhysicsWorld::set_gravity(const Vec3& gravity) {
    if (!finite(gravity)) {
        m_engine->log().warning(
            "the world's gravity cannot be set to a value that is not a number; it stays as it was");
        return;
    }
    m_gravity = gravity;
    m_impl->dynamics.setGravity(to_bt(gravity));
    // Bullet does not integrate sleeping bodies, so one at rest would hang in place under the new
    // gravity.
    for (auto& b : m_impl->bodies) {
        if (!b->removed && b->in_world && !b->kinematic) {
            b->body->activate(true);
        }
    }
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        m_engine->log().warning("set_layer_collision: layers are 0 to 31, not " + std::to_string(a) +
                                " and " + std::to_string(b));
        return;
    }
    // Keeps the matrix symmetric, since `layers_collide` reads only row `a`. For layers 3 and 5,
    // row 3 changes bit 5 (32) and row 5 changes bit 3 (8).
    auto set = [&](int row, int col) {
        const std::uint32_t bit = 1u << static_cast<unsigned>(col);
        auto& r = m_impl->layer_rows[static_cast<std::size_t>(row)];
        r = collide ? (r | bit) : (r & ~bit);
    };
    set(a, b);
    set(b, a);
    // Settled pairs may reuse old results only when `rules_step < step`. A change made after step
    // 10 sets it to 11, so step 11 tests again and step 12 may reuse.
    m_impl->rules_changed();
    for (auto& body : m_impl->bodies) {
        if (!body->removed && body->in_world && !body->kinematic) {
            body->body->activate(true);
        }
    }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return false;
    }
    return m_impl->layers_collide(a, b);
}

// --- what the components ask --------------------------------------------------------------------

void PhysicsWorld::add_body(Rigidbody& body) {
    m_impl->add_body(body);
}
void PhysicsWorld::remove_body(Rigidbody& body) {
    m_impl->remove_body(body);
}

void PhysicsWorld::body_changed(Rigidbody& body, bool rebuild) {
    m_impl->world_edited = true;
    BodyRecord* rec = body.m_record;
    if (!rec) {
        return;
    }
    // A rebuild is only marked here; the live body keeps its old settings until then.
    if (rebuild) {
        rec->dirty = true;
        return;
    }
    if (!rec->in_world) {
        return;
    }
    btRigidBody& b = *rec->body;
    m_impl->apply_gravity_flag(*rec);
    const Vec3 lf = linear_factor(body.m_constraints);
    b.setLinearFactor(to_bt(lf));
    b.setAngularFactor(to_bt(angular_factor(body.m_constraints)));
    // A frozen axis also loses the speed it had along it.
    b.setLinearVelocity(b.getLinearVelocity() * to_bt(lf));
    b.setAngularVelocity(b.getAngularVelocity() * to_bt(angular_factor(body.m_constraints)));
    if (!rec->kinematic) {
        b.activate(true);
    }
}

void PhysicsWorld::add_collider(Collider& collider) {
    m_impl->add_collider(collider);
}
void PhysicsWorld::remove_collider(Collider& collider) {
    m_impl->remove_collider(collider);
}

void PhysicsWorld::collider_changed(Collider& collider) {
    m_impl->world_edited = true;
    if (ColliderRecord* rec = collider.m_record) {
        rec->dirty = true;
        // A solid collider's shape is part of its body's shape, so the body must be rebuilt too.
        if (rec->owner) {
            rec->owner->dirty = true;
        }
    }
}

Vec3 PhysicsWorld::body_velocity(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    return rec && rec->in_world ? to_vec(rec->body->getLinearVelocity()) : body.m_velocity;
}

Vec3 PhysicsWorld::body_angular_velocity(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    return rec && rec->in_world ? to_vec(rec->body->getAngularVelocity()) : body.m_angular_velocity;
}

void PhysicsWorld::set_body_velocity(Rigidbody& body, const Vec3& v) {
    BodyRecord* rec = body.m_record;
    // Frozen axes are zeroed: with Y frozen, (3, -2, 1) becomes (3, 0, 1).
    const Vec3 masked = v * linear_factor(body.m_constraints);
    body.m_velocity = masked;
    // Lets the new velocity outlive the pending rebuild.
    if (rec && rec->dirty) {
        rec->velocity_set_while_dirty = true;
    }
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->setLinearVelocity(to_bt(masked));
        rec->body->activate(true);
    }
}

void PhysicsWorld::set_body_angular_velocity(Rigidbody& body, const Vec3& w) {
    BodyRecord* rec = body.m_record;
    const Vec3 masked = w * angular_factor(body.m_constraints);
    body.m_angular_velocity = masked;
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->setAngularVelocity(to_bt(masked));
        rec->body->activate(true);
    }
}

Vec3 PhysicsWorld::body_position(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    if (!rec || !rec->in_world) {
        return body.game_object().transform().position();
    }
    const btTransform& t = rec->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off. With no rotation,
    // origin (5, 3, 0) and `com` (0, 1, 0) give (5, 2, 0).
    return to_vec(t.getOrigin()) - to_quat(t.getRotation()) * rec->com;
}

Quat PhysicsWorld::body_rotation(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    if (!rec || !rec->in_world) {
        return body.game_object().transform().rotation();
    }
    return glm::normalize(to_quat(rec->body->getWorldTransform().getRotation()));
}

bool PhysicsWorld::body_sleeping(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    // Kinematic bodies and those outside the world never count as sleeping.
    return rec && rec->in_world && !rec->kinematic && !rec->body->isActive();
}

void PhysicsWorld::wake_body(Rigidbody& body) {
    BodyRecord* rec = body.m_record;
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->activate(true);
    }
}

Rigidbody* PhysicsWorld::owner_of(const Collider& collider) const {
    if (const ColliderRecord* rec = collider.m_record) {
        return rec->owner ? rec->owner->rb : nullptr;
    }
    // An unregistered collider has no recorded owner, so it is looked up from its object.
    const BodyRecord* b = m_impl->find_owner(collider.game_object());
    return b ? b->rb : nullptr;
}

}  // namespace pp
