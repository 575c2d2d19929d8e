// Building Bullet shapes and objects from colliders and rigid bodies.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace pp {

using namespace physics_detail;

// Builds the Bullet side of colliders and rigid bodies. rebuild_collider makes a shape with
// build_shape, then either places it as an object of its own (static geometry and triggers) or
// marks the owning body dirty, and rebuild_body joins the solid shapes into that body. Colliders
// therefore have to be rebuilt before bodies, as prepare does. Objects leave the world before
// their shape changes and return afterwards, and replaced shapes wait in old_shapes and old_meshes
// until prepare drops them.
void PhysicsWorldImpl::build_shape(ColliderRecord& rec) {
    Collider& c = *rec.collider;
    const Vec3 scale = abs3(c.game_object().transform().lossy_scale());
    rec.built_scale = c.game_object().transform().lossy_scale();
    // Bullet may still point at the old shape (a compound, an object in the world) until the
    // rebuild is done.
    if (rec.shape) {
        old_shapes.push_back(std::move(rec.shape));
    }
    if (rec.mesh) {
        old_meshes.push_back(std::move(rec.mesh));
    }
    rec.is_mesh = false;
    rec.shape_is_hull = false;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        const Vec3 half = box->size() * scale * 0.5f;
        auto shape = std::make_unique<btBoxShape>(to_bt(half));
        // Thin boxes (glass panels) need a margin below their half thickness.
        const float smallest = std::min(half.x, std::min(half.y, half.z));
        // A panel 0.02 thick has a half thickness of 0.01 and gets a margin of 0.005; from a half
        // thickness of 0.08 up the margin stays 0.04.
        shape->setMargin(std::min(0.04f, smallest * 0.5f));
        rec.volume = 8.0f * half.x * half.y * half.z;
        rec.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere has to stay round, so the largest scale wins: radius 0.5 under scale (1, 2, 3)
        // gives 1.5.
        const float r = sphere->radius() * max3(scale);
        rec.shape = std::make_unique<btSphereShape>(r);
        rec.volume = 4.18879f * r * r * r;
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = capsule->direction();
        const float along = scale[axis];
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float r = capsule->radius() * across;
        // The height includes both round caps, while Bullet wants the straight part alone: height
        // 2 and radius 0.5 leave 1. A capsule shorter than its two caps becomes a sphere.
        const float cylinder = std::max(0.0f, capsule->height() * along - 2.0f * r);
        if (axis == 0) {
            rec.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        } else if (axis == 2) {
            rec.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        } else {
            rec.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        }
        rec.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        build_mesh_shape(rec, *mesh, c.game_object().transform().lossy_scale());
    }
    // A flat mesh has a box of no volume; the floor keeps its weight above zero when rebuild_body
    // divides by the total.
    rec.volume = std::max(rec.volume, 1e-9f);
}

// Uses the convex hull for a dynamic body and the exact triangles otherwise. build_shape has
// already moved the old shape away, so returning early on an empty mesh leaves rec.shape null,
// which rebuild_collider takes as nothing to place.
void PhysicsWorldImpl::build_mesh_shape(ColliderRecord& rec, const MeshCollider& mesh, const Vec3& scale) {
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    const std::size_t triangles = idx.size() / 3;
    if (triangles == 0 || v.empty()) {
        if (!rec.warned_empty) {
            rec.warned_empty = true;
            log().warning(describe(mesh) + " has no triangles; it collides with nothing");
        }
        return;
    }
    // Bullet's triangle mesh shape cannot serve a moving dynamic body. Triggers under such a body
    // get the hull too.
    const bool hull = rec.owner && !rec.owner->rb->is_kinematic() && !rec.owner->rb->m_static_mass;
    Vec3 lo{1e30f};
    Vec3 hi{-1e30f};
    if (hull) {
        if (!rec.warned_hull) {
            rec.warned_hull = true;
            log().warning(
                describe(mesh) +
                " is on a dynamic body; its convex hull is used (make the body kinematic to keep the "
                "exact mesh)");
        }
        auto shape = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : v) {
            const Vec3 s = p * scale;
            shape->addPoint(to_bt(s), false);
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
        shape->recalcLocalAabb();
        rec.shape = std::move(shape);
        rec.shape_is_hull = true;
    } else {
        auto tri = std::make_unique<btTriangleMesh>();
        for (std::size_t t = 0; t < triangles; ++t) {
            const Vec3 a = v[idx[3 * t]] * scale;
            const Vec3 b = v[idx[3 * t + 1]] * scale;
            const Vec3 c = v[idx[3 * t + 2]] * scale;
            tri->addTriangle(to_bt(a), to_bt(b), to_bt(c), false);
            lo = glm::min(lo, glm::min(a, glm::min(b, c)));
            hi = glm::max(hi, glm::max(a, glm::max(b, c)));
        }
        // The shape only points at the triangle data, so rec.mesh has to own it for as long as the
        // shape lives.
        rec.shape = std::make_unique<btBvhTriangleMeshShape>(tri.get(), true);
        rec.mesh = std::move(tri);
        rec.is_mesh = true;
    }
    const Vec3 ext = glm::max(hi - lo, Vec3{0.0f});
    rec.volume = ext.x * ext.y * ext.z;
}

void PhysicsWorldImpl::collider_pose(const Collider& c, Vec3& pos, Quat& rot) {
    const Transform& t = c.game_object().transform();
    pos = t.transform_point(c.center());
    rot = t.rotation();
}

// Needs rec.shape. The bodies around both the old and the new place are woken, so that one resting
// on this collider notices the change.
void PhysicsWorldImpl::place_object(ColliderRecord& rec) {
    Collider& c = *rec.collider;
    const bool trigger = c.is_trigger();
    if (!rec.object) {
        rec.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& o = *rec.object;
    if (rec.in_world) {
        wake_around(o);
        dynamics.removeCollisionObject(&o);
        rec.in_world = false;
    }
    rec.info.kind = trigger ? ObjectKind::Trigger : ObjectKind::Static;
    rec.info.body = rec.owner;
    rec.info.collider = &rec;
    o.setUserPointer(&rec.info);
    o.setCollisionShape(rec.shape.get());
    rec.info.bounds.shape = nullptr;  // a new shape: its bounds are worked out afresh
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    o.setCollisionFlags(flags);
    o.setFriction(c.friction());
    o.setRestitution(c.bounciness());
    collider_pose(c, rec.placed_pos, rec.placed_rot);
    rec.placed_seen = 0;
    o.setWorldTransform(to_bt(rec.placed_pos, rec.placed_rot));
    rec.placed_step = next_tests();
    // Triggers stay awake to see bodies come in; static geometry sleeps like Bullet's own.
    o.forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics.addCollisionObject(&o, 1, -1);
    rec.in_world = true;
    wake_around(o);
}

void PhysicsWorldImpl::unplace_object(ColliderRecord& rec) {
    if (rec.in_world) {
        // Waking comes first: after the removal the object has no broadphase handle and
        // wake_around would return at once.
        wake_around(*rec.object);
        dynamics.removeCollisionObject(rec.object.get());
        rec.in_world = false;
    }
    rec.object.reset();
}

void PhysicsWorldImpl::rebuild_collider(ColliderRecord& rec) {
    rec.dirty = false;
    if (rec.in_world) {
        wake_around(*rec.object);
        dynamics.removeCollisionObject(rec.object.get());
        rec.in_world = false;
    }
    build_shape(rec);
    const bool child = rec.owner && !rec.collider->is_trigger();
    // A solid collider under a body lives in the body's shape, not in an object of its own. A
    // collider left without a shape must also drop out of its owner, hence the dirty mark.
    if (child || !rec.shape) {
        unplace_object(rec);
        if (rec.owner) {
            rec.owner->dirty = true;
        }
        return;
    }
    place_object(rec);
}

// Refreshes shape, mass, flags and pose while keeping an existing btRigidBody, so its velocity
// survives unless the kinematic state changes. Shapes of the members must be built already.
void PhysicsWorldImpl::rebuild_body(BodyRecord& b) {
    b.dirty = false;
    b.info.bounds.shape = nullptr;
    Rigidbody& rb = *b.rb;
    btRigidBody* existing = b.body.get();
    const bool was_kinematic = b.kinematic;
    if (b.in_world) {
        dynamics.removeRigidBody(existing);
        b.in_world = false;
    }
    const bool kinematic = rb.m_kinematic || rb.m_static_mass;
    b.kinematic = kinematic;

    // A mesh child's shape depends on whether the body is dynamic.
    std::sort(b.members.begin(), b.members.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->serial < y->serial; });
    // The members are now in the order they were registered, so child indices do not depend on
    // re-parenting, and the first child, whose friction and bounciness the body takes, is the
    // oldest.
    b.children.clear();
    b.has_mesh_child = false;
    for (ColliderRecord* m : b.members) {
        if (m->collider->is_trigger()) {
            continue;
        }
        // Equal flags mean the wrong kind of shape: a hull on a kinematic body, or exact triangles
        // on a dynamic one.
        if (dynamic_cast<MeshCollider*>(m->collider) && m->shape && m->shape_is_hull == kinematic) {
            build_shape(*m);
        }
        if (m->shape) {
            b.children.push_back(m);
            b.has_mesh_child = b.has_mesh_child || m->is_mesh;
        }
    }

    const Transform& t = rb.game_object().transform();
    const Vec3 p = t.position();
    const Quat r = t.rotation();
    const Quat inv = glm::inverse(r);
    Vec3 weighted{0.0f};
    float total = 0.0f;
    for (ColliderRecord* m : b.children) {
        Vec3 cp;
        Quat cr;
        collider_pose(*m->collider, cp, cr);
        m->local_pos = inv * (cp - p);
        m->local_rot = glm::normalize(inv * cr);
        weighted += m->local_pos * m->volume;
        total += m->volume;
    }
    // Volumes weigh the child origins: volume 1 at x 0 and volume 3 at x 4 put the centre at x 3.
    b.com = total > 0.0f ? weighted / total : Vec3{0.0f};

    auto compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderRecord* m = b.children[i];
        // Bullet turns a body about its origin, so the children shift until the centre of mass
        // lies there.
        compound->addChildShape(to_bt(m->local_pos - b.com, m->local_rot), m->shape.get());
    }
    // A lone child not turned against the body sits at the origin already and needs no compound.
    // The absolute value is there because q and -q are the same rotation.
    b.direct =
        b.children.size() == 1 && std::fabs(glm::dot(b.children.front()->local_rot, quat_identity)) == 1.0f;
    btCollisionShape* shape = &empty_shape;
    if (b.direct) {
        shape = b.children.front()->shape.get();
    } else if (!b.children.empty()) {
        shape = compound.get();
    }
    const float mass = kinematic ? 0.0f : rb.m_mass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (!kinematic) {
        if (b.children.empty()) {
            // Zero inertia would mean no turning at all in Bullet, so a body without shapes gets a
            // made-up one: mass 10 gives 1 on each axis.
            inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);
        } else {
            shape->calculateLocalInertia(mass, inertia);
        }
    }
    if (!existing) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b.info);
        b.body->setLinearVelocity(to_bt(rb.m_velocity));
        b.body->setAngularVelocity(to_bt(rb.m_angular_velocity));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
    }
    b.compound = std::move(compound);
    btRigidBody& body = *b.body;

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (!rb.m_contact_response) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    body.setCollisionFlags(flags);
    if (kinematic != was_kinematic && existing) {
        // A body switched either way starts from rest; impulses given right after the switch
        // then act exactly as given, and so does a velocity set after it.
        body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        if (b.velocity_set_while_dirty && !kinematic) {
            body.setLinearVelocity(to_bt(rb.m_velocity));
        }
    }
    b.velocity_set_while_dirty = false;
    // Kinematic bodies sleep too once they have stood still for a while: a standing crowd
    // then costs no bounds updates and no contact tests. Moving one wakes it.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
    body.setSleepingThresholds(k_sleep_linear, k_sleep_angular);
    // Drag is applied in apply_forces, so Bullet's own damping would slow the body twice.
    body.setDamping(0.0f, 0.0f);
    // Has to follow the mass, which Bullet multiplies gravity by, and precede addRigidBody, which
    // reads the flag.
    apply_gravity_flag(b);
    body.setLinearFactor(to_bt(linear_factor(rb.m_constraints)));
    body.setAngularFactor(to_bt(angular_factor(rb.m_constraints)));
    if (!b.children.empty()) {
        const Collider& first = *b.children.front()->collider;
        body.setFriction(first.friction());
        body.setRestitution(first.bounciness());
        // Bullet's own continuous collision sweeps a sphere at the centre of mass, which
        // lets the feet of a tall body sink deep into a thin panel; we sweep the real shapes.
        btVector3 lo;
        btVector3 hi;
        body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = (hi - lo) * 0.5f;
        // Half of the smallest half extent: a lone box 0.4 thick at its thinnest is swept once it
        // moves more than 0.1 in a step.
        b.sweep_threshold = std::min(ext.x(), std::min(ext.y(), ext.z())) * 0.5f;
        b.sweepable = !b.has_mesh_child;
        body.setCcdMotionThreshold(0.0f);
    }
    // The body's origin is the centre of mass, not the object's position; write_back subtracts the
    // same offset.
    const btTransform pose = to_bt(p + r * b.com, r);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    b.pose_pos = p;
    b.pose_rot = r;
    b.posed_step = next_tests();
    b.posed_seen = 0;
    b.free_step = step;
    dynamics.addRigidBody(&body, 1, -1);
    if (kinematic && !existing) {
        body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    b.in_world = true;
    b.warned_pose = false;
}

// The flag stops Bullet from setting the world's gravity again when the body is added or the
// world's gravity changes; the vector is what acts on the body now.
void PhysicsWorldImpl::apply_gravity_flag(BodyRecord& b) {
    btRigidBody& body = *b.body;
    if (b.rb->m_use_gravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

}  // namespace pp
