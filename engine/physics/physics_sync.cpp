// Keeping Bullet in step with the objects: registration, the moves code made before a step, the
// pushes given, and the simulated poses written back after it.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pp {

using namespace physics_detail;

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& world)
    : owner(world),
      config(pool_sizes()),
      dispatcher(&config, *this),
      dynamics(&dispatcher, &broadphase, &solver, &config) {
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // New overlaps are looked for as a body leaves its padded bounds, against the bodies near it.
    // Looking once a step, tree against tree, would walk every overlapping pair of the crowd
    // again each step, moved or not, and costs the crowd levels a third of their speed.
    broadphase.m_deferedcollide = false;
    // Padded bounds reach ahead of a moving body by its own size, so a runner leaves them every
    // few steps rather than every step (each leaving is a tree update and a search).
    broadphase.m_prediction = 2.0f;
    // Static geometry's bounds are refreshed when it moves, not every step.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setGravity(to_bt(owner.gravity()));
    layer_rows.fill(0xFFFFFFFFu);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& c : colliders) {
        if (c->in_world) {
            dynamics.removeCollisionObject(c->object.get());
        }
        if (c->collider) {
            c->collider->m_record = nullptr;
        }
    }
    for (auto& b : bodies) {
        if (b->in_world) {
            dynamics.removeRigidBody(b->body.get());
        }
        if (b->rb) {
            b->rb->m_record = nullptr;
        }
    }
}

void PhysicsWorldImpl::add_body(Rigidbody& rb) {
    world_edited = true;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->serial = next_serial++;
    rec->info.kind = ObjectKind::Body;
    rec->info.body = rec.get();
    rb.m_record = rec.get();
    const auto [it, inserted] = body_by_object.emplace(&rb.game_object(), rec.get());
    if (!inserted) {
        log().warning(describe(rb) + ": the object already has a rigid body; this one is ignored");
        rec->removed = true;
        rec->rb = nullptr;
        rb.m_record = nullptr;
        return;
    }
    bodies.push_back(std::move(rec));
    association_dirty = true;
}

void PhysicsWorldImpl::remove_body(Rigidbody& rb) {
    world_edited = true;
    BodyRecord* rec = rb.m_record;
    if (!rec) {
        return;
    }
    if (rec->in_world) {
        // Keep the motion, so the body carries on where it was if it comes back.
        rb.m_velocity = to_vec(rec->body->getLinearVelocity());
        rb.m_angular_velocity = to_vec(rec->body->getAngularVelocity());
        dynamics.removeRigidBody(rec->body.get());
        rec->in_world = false;
    }
    for (ColliderRecord* m : rec->members) {
        m->owner = nullptr;
        m->dirty = true;
    }
    rec->members.clear();
    rec->children.clear();
    auto it = body_by_object.find(&rb.game_object());
    if (it != body_by_object.end() && it->second == rec) {
        body_by_object.erase(it);
    }
    rec->removed = true;
    rec->rb = nullptr;
    rb.m_record = nullptr;
    needs_compact = true;
    association_dirty = true;
}

void PhysicsWorldImpl::add_collider(Collider& c) {
    world_edited = true;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->serial = next_serial++;
    rec->info.collider = rec.get();
    c.m_record = rec.get();
    rec->owner = find_owner(c.game_object());
    if (rec->owner) {
        rec->owner->members.push_back(rec.get());
        rec->owner->dirty = true;
    }
    colliders.push_back(std::move(rec));
}

void PhysicsWorldImpl::remove_collider(Collider& c) {
    world_edited = true;
    ColliderRecord* rec = c.m_record;
    if (!rec) {
        return;
    }
    if (rec->in_world) {
        wake_around(*rec->object);
        dynamics.removeCollisionObject(rec->object.get());
        rec->in_world = false;
    }
    detach_from_owner(*rec);
    rec->removed = true;
    rec->collider = nullptr;
    c.m_record = nullptr;
    needs_compact = true;
}

void PhysicsWorldImpl::detach_from_owner(ColliderRecord& rec) {
    if (!rec.owner) {
        return;
    }
    auto& m = rec.owner->members;
    m.erase(std::remove(m.begin(), m.end(), &rec), m.end());
    rec.owner->dirty = true;
    rec.owner = nullptr;
}

BodyRecord* PhysicsWorldImpl::find_owner(const GameObject& object) const {
    for (const GameObject* g = &object; g; g = g->transform().parent()) {
        const auto it = body_by_object.find(g);
        if (it != body_by_object.end()) {
            return it->second;
        }
    }
    return nullptr;
}

void PhysicsWorldImpl::compact() {
    if (!needs_compact || dispatching) {
        return;
    }
    needs_compact = false;
    std::erase_if(colliders, [](const std::unique_ptr<ColliderRecord>& c) { return c->removed; });
    std::erase_if(bodies, [](const std::unique_ptr<BodyRecord>& b) { return b->removed; });
}

void PhysicsWorldImpl::wake_around(const btCollisionObject& o) {
    if (!o.getBroadphaseHandle()) {
        return;
    }
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* body = btRigidBody::upcast(obj); body && !body->isStaticOrKinematicObject()) {
                body->activate(true);
            }
            return true;
        }
    } waker;
    btVector3 lo;
    btVector3 hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 slack(0.1f, 0.1f, 0.1f);
    broadphase.aabbTest(lo - slack, hi + slack, waker);
}

void PhysicsWorldImpl::prepare() {
    compact();
    if (association_dirty) {
        association_dirty = false;
        for (auto& c : colliders) {
            if (!c->removed) {
                reassociate(*c);
            }
        }
    }
    for (auto& c : colliders) {
        if (c->removed) {
            continue;
        }
        ColliderRecord& rec = *c;
        const GameObject& g = rec.collider->game_object();
        if (rec.info.layer != g.layer()) {
            rec.info.layer = g.layer();
            rules_changed();
        }
        // A collider under a body may have been re-parented away from it, or under another one.
        if (!rec.owner || &rec.owner->rb->game_object() != &g) {
            reassociate(rec);
        }
        if (!same(g.transform().lossy_scale(), rec.built_scale)) {
            rec.dirty = true;
        }
        if (rec.dirty) {
            if (rec.owner) {
                rec.owner->dirty = true;
            }
            continue;
        }
        if (rec.owner && !rec.collider->is_trigger() && &rec.owner->rb->game_object() != &g && rec.shape) {
            // A child collider moved relative to its body: the compound changes.
            Vec3 cp;
            Quat cr;
            collider_pose(*rec.collider, cp, cr);
            const Transform& bt = rec.owner->rb->game_object().transform();
            const Quat inv = glm::inverse(bt.rotation());
            const Vec3 lp = inv * (cp - bt.position());
            const Quat lr = glm::normalize(inv * cr);
            if (glm::length(lp - rec.local_pos) > 1e-5f ||
                std::fabs(glm::dot(lr, rec.local_rot)) < 1.0f - 1e-6f) {
                rec.owner->dirty = true;
            }
        }
    }
    for (auto& c : colliders) {
        if (!c->removed && c->dirty) {
            rebuild_collider(*c);
        }
    }
    for (auto& b : bodies) {
        if (!b->removed && b->dirty) {
            rebuild_body(*b);
        }
    }
    old_shapes.clear();
    old_meshes.clear();
    sync_from_transforms();
    // A compaction put off while contacts were being delivered still waits for the next one.
    world_edited = needs_compact;
    seen_edits = Transform::edits();
}

void PhysicsWorldImpl::reassociate(ColliderRecord& rec) {
    BodyRecord* now = find_owner(rec.collider->game_object());
    if (now == rec.owner) {
        return;
    }
    detach_from_owner(rec);
    rec.owner = now;
    if (now) {
        now->members.push_back(&rec);
        now->dirty = true;
    }
    rec.dirty = true;
}

void PhysicsWorldImpl::sync_from_transforms() {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.removed || !b.in_world) {
            continue;
        }
        if (b.info.layer != b.rb->game_object().layer() || b.exclude != b.rb->exclude_layers()) {
            b.info.layer = b.rb->game_object().layer();
            b.exclude = b.rb->exclude_layers();
            rules_changed();
        }
        if (b.rb->constraints() != RigidbodyConstraints::FreezeAll) {
            b.free_step = step;
        }
        Transform& t = b.rb->game_object().transform();
        // Untouched since it was last found where the body is (or put there): nothing to compare.
        if (b.posed_seen != 0 && !t.moved_since(b.posed_seen)) {
            continue;
        }
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        if (same(p, b.pose_pos) && same(r, b.pose_rot)) {
            b.posed_seen = Transform::edits();
            continue;
        }
        b.free_step = step;
        if (!finite(p) || !finite(r)) {
            if (!b.warned_pose) {
                b.warned_pose = true;
                log().warning(
                    describe(*b.rb) +
                    ": its object was moved to a position or rotation that is not a number; the body "
                    "stays where it was");
            }
            t.set_position(b.pose_pos);
            t.set_rotation(b.pose_rot);
            b.pose_pos = t.position();
            b.pose_rot = t.rotation();
            b.posed_seen = Transform::edits();
            continue;
        }
        btRigidBody& body = *b.body;
        const btTransform pose = to_bt(p + r * b.com, r);
        body.setWorldTransform(pose);
        if (b.kinematic) {
            // The step derives the kinematic velocity from the old pose to this one, which is
            // what lets it push dynamic bodies.
            if (glm::length(p - b.pose_pos) > k_kinematic_jump) {
                body.setInterpolationWorldTransform(pose);
            }
        } else {
            body.setInterpolationWorldTransform(pose);
        }
        body.activate(true);
        // An awake body's bounds are refreshed by the step itself; only a sweep or a ray
        // before it needs them sooner.
        stale_bounds.push_back(&body);
        b.pose_pos = p;
        b.pose_rot = r;
        b.posed_step = next_tests();
        b.posed_seen = Transform::edits();
    }
    for (auto& cp : colliders) {
        ColliderRecord& rec = *cp;
        if (rec.removed || !rec.in_world) {
            continue;
        }
        // A collider's own centre only changes through a rebuild, which places it afresh.
        const Transform& t = rec.collider->game_object().transform();
        if (rec.placed_seen != 0 && !t.moved_since(rec.placed_seen)) {
            continue;
        }
        Vec3 p;
        Quat r;
        collider_pose(*rec.collider, p, r);
        if (same(p, rec.placed_pos) && same(r, rec.placed_rot)) {
            rec.placed_seen = Transform::edits();
            continue;
        }
        if (!finite(p) || !finite(r)) {
            rec.placed_seen = Transform::edits();
            continue;  // the static geometry stays put until its object is placed sensibly
        }
        wake_around(*rec.object);
        rec.object->setWorldTransform(to_bt(p, r));
        dynamics.updateSingleAabb(rec.object.get());
        wake_around(*rec.object);
        rec.placed_pos = p;
        rec.placed_rot = r;
        rec.placed_step = next_tests();
        rec.placed_seen = Transform::edits();
    }
}

namespace physics_detail {

namespace {

bool same_basis(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::memcmp(&a[i][0], &b[i][0], 3 * sizeof(btScalar)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// What btRigidBody::saveKinematicState does for each body, with the angular velocity of an
// unturned body taken from the last time this body kept the same rotation.
void DynamicsWorld::saveKinematicState(btScalar dt) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) {
            continue;
        }
        BodyRecord* rec = static_cast<ObjectInfo*>(body->getUserPointer())->body;
        if (dt == 0.0f || body->getMotionState() || !rec) {
            body->saveKinematicState(dt);
            continue;
        }
        const btTransform& from = body->getInterpolationWorldTransform();
        const btTransform& to = body->getWorldTransform();
        const btVector3 linear = (to.getOrigin() - from.getOrigin()) / dt;
        btVector3 angular;
        const bool unturned = same_basis(from.getBasis(), to.getBasis());
        if (unturned && rec->still_known && rec->still_dt == dt &&
            same_basis(rec->still_basis, to.getBasis())) {
            angular = rec->still_spin;
        } else {
            btVector3 unused;
            btTransformUtil::calculateVelocity(from, to, dt, unused, angular);
            if (unturned) {
                rec->still_known = true;
                rec->still_basis = to.getBasis();
                rec->still_dt = dt;
                rec->still_spin = angular;
            }
        }
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        body->setInterpolationLinearVelocity(linear);
        body->setInterpolationAngularVelocity(angular);
        body->setInterpolationWorldTransform(to);
    }
}

namespace {

bool same_bits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a, &b, sizeof(btVector3)) == 0;
}

bool same_bits(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
}

// The bounds Bullet would work out now are the ones remembered, and the broadphase holds them in
// its moving set, inside the leaf it keeps for them.
bool unchanged_bounds(const btCollisionObject& o, const BoundsMemo& m, btScalar threshold) {
    const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
    if (!m.shape || m.shape != o.getCollisionShape() || m.proxy != proxy || m.threshold != threshold ||
        !same_bits(m.pose, o.getWorldTransform()) || proxy->stage == btDbvtBroadphase::STAGECOUNT ||
        !same_bits(proxy->m_aabbMin, m.lo) || !same_bits(proxy->m_aabbMax, m.hi)) {
        return false;
    }
    const btDbvtVolume volume = btDbvtVolume::FromMM(m.lo, m.hi);
    return proxy->leaf->volume.Contain(volume) && Intersect(proxy->leaf->volume, volume);
}

}  // namespace

// What btCollisionWorld::updateAabbs does, with the broadphase's own bookkeeping for bounds that
// come out as they were done here instead: the update is counted, and the proxy moves to the head
// of the current stage's list. Bounds that lie inside their leaf change nothing else.
void DynamicsWorld::updateAabbs() {
    auto& bp = static_cast<btDbvtBroadphase&>(*getBroadphase());
    const btScalar threshold = gContactBreakingThreshold;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) {
            continue;
        }
        // A dynamic body's bounds also cover where it was (the sweep ahead): always worked out.
        const bool swept =
            o->getInternalType() == btCollisionObject::CO_RIGID_BODY && !o->isStaticOrKinematicObject();
        BoundsMemo& memo = static_cast<ObjectInfo*>(o->getUserPointer())->bounds;
        if (!swept && unchanged_bounds(*o, memo, threshold)) {
            auto* p = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
            ++bp.m_updates_call;
            if (p->links[0]) {
                p->links[0]->links[1] = p->links[1];
            } else {
                bp.m_stageRoots[p->stage] = p->links[1];
            }
            if (p->links[1]) {
                p->links[1]->links[0] = p->links[0];
            }
            p->links[0] = nullptr;
            p->stage = bp.m_stageCurrent;
            p->links[1] = bp.m_stageRoots[bp.m_stageCurrent];
            if (p->links[1]) {
                p->links[1]->links[0] = p;
            }
            bp.m_stageRoots[bp.m_stageCurrent] = p;
            continue;
        }
        updateSingleAabb(o);
        memo.shape = nullptr;
        if (!swept && o->getActivationState() != DISABLE_SIMULATION) {
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            memo.shape = o->getCollisionShape();
            memo.proxy = proxy;
            memo.threshold = threshold;
            memo.pose = o->getWorldTransform();
            memo.lo = proxy->m_aabbMin;
            memo.hi = proxy->m_aabbMax;
        }
    }
}

}  // namespace physics_detail

void PhysicsWorldImpl::refresh_bounds() {
    for (btCollisionObject* o : stale_bounds) {
        dynamics.updateSingleAabb(o);
    }
    stale_bounds.clear();
}

void PhysicsWorldImpl::apply_forces(float dt) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.removed || !b.in_world) {
            continue;
        }
        Rigidbody& rb = *b.rb;
        if (b.kinematic) {
            rb.m_pending_impulse = rb.m_pending_velocity_change = Vec3{0.0f};
            rb.m_pending_torque_impulse = rb.m_pending_angular_change = Vec3{0.0f};
            continue;
        }
        btRigidBody& body = *b.body;
        const Vec3 zero{0.0f};
        const Vec3 lf = linear_factor(rb.m_constraints);
        const Vec3 af = angular_factor(rb.m_constraints);
        if (!same(rb.m_pending_impulse, zero) || !same(rb.m_pending_velocity_change, zero)) {
            const Vec3 dv = rb.m_pending_impulse / rb.m_mass + rb.m_pending_velocity_change;
            body.setLinearVelocity(body.getLinearVelocity() + to_bt(dv * lf));
            body.activate(true);
        }
        if (!same(rb.m_pending_torque_impulse, zero) || !same(rb.m_pending_angular_change, zero)) {
            const btVector3 dw = body.getInvInertiaTensorWorld() * to_bt(rb.m_pending_torque_impulse) +
                                 to_bt(rb.m_pending_angular_change);
            body.setAngularVelocity(body.getAngularVelocity() + dw * to_bt(af));
            body.activate(true);
        }
        rb.m_pending_impulse = rb.m_pending_velocity_change = zero;
        rb.m_pending_torque_impulse = rb.m_pending_angular_change = zero;
        if (rb.m_drag > 0.0f) {
            body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.m_drag * dt)));
        }
        if (rb.m_angular_drag > 0.0f) {
            body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.m_angular_drag * dt)));
        }
    }
}

void PhysicsWorldImpl::write_back() {
    // The poses written here are the ones the bodies already have, so the world stays up to date
    // unless something else rides on a moved body: its triggers, or objects under it.
    bool clean = up_to_date();
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.removed || !b.in_world || b.kinematic || !b.body->isActive()) {
            continue;
        }
        const btTransform& pose = b.body->getWorldTransform();
        const Quat r = glm::normalize(to_quat(pose.getRotation()));
        const Vec3 p = to_vec(pose.getOrigin()) - r * b.com;
        Transform& t = b.rb->game_object().transform();
        t.set_position(p);
        t.set_rotation(r);
        // What the transform reads back is what the next step compares against.
        b.pose_pos = t.position();
        b.pose_rot = t.rotation();
        if (clean && (t.child_count() > 0 || b.members.size() != b.children.size())) {
            clean = false;
        }
    }
    if (clean) {
        seen_edits = Transform::edits();
    }
}

}  // namespace pp
