// Sweeping fast bodies against thin geometry before a step.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

namespace pp {

using namespace physics_detail;

// Keeps fast dynamic bodies from passing through thin static or kinematic geometry in one step.
// advance_fast_bodies sweeps a body's shapes along its coming motion and, on a hit, sets a
// velocity that ends just past first contact, so the ordinary contact takes over. The velocity to
// carry on with goes into advanced, and restore_advanced hands it back once the step has moved the
// body. The entries point at body records, so compact must not free those in between.
void PhysicsWorldImpl::restore_advanced() {
    for (const Advanced& a : advanced) {
        if (!a.body->removed && a.body->in_world && !a.body->kinematic) {
            a.body->body->setLinearVelocity(a.velocity);
        }
    }
    advanced.clear();
}

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(PhysicsWorldImpl& impl, const ObjectInfo& self, const btTransform& from,
                  const btTransform& to, const btVector3& motion)
        : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()),
          m_impl(impl),
          m_self(self),
          m_motion(motion) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo& i = info_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (i.kind == ObjectKind::Trigger) {
            return false;
        }
        if (i.kind == ObjectKind::Body &&
            (i.body == m_self.body || !i.body->kinematic || i.body->children.empty())) {
            return false;  // dynamic bodies meet in the ordinary way
        }
        if (i.kind == ObjectKind::Body && !i.body->rb->contact_response()) {
            return false;  // it stops nothing
        }
        return m_impl.pair_allowed(m_self, i);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btVector3 n = normal_in_world
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Sliding along a surface or leaving it is no hit.
        if (n.dot(m_motion) >= -1e-3f * m_motion.length()) {
            // The unchanged fraction keeps the sweep going. The limit is a thousandth of the
            // motion: approaches flatter than about 0.06 degrees are ignored.
            return m_closestHitFraction;
        }
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }

    PhysicsWorldImpl& m_impl;
    const ObjectInfo& m_self;
    btVector3 m_motion;
};

}  // namespace

void PhysicsWorldImpl::advance_fast_bodies(float dt) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.removed || !b.in_world || b.kinematic || !b.sweepable || b.children.empty() ||
            !b.body->isActive()) {
            continue;
        }
        btRigidBody& body = *b.body;
        const btVector3 gravity = body.getGravity() * body.getLinearFactor();
        // The step adds gravity before it moves the body, so the path is measured with that
        // velocity.
        const btVector3 next = body.getLinearVelocity() + gravity * dt;
        const btVector3 motion = next * dt;
        const float length = motion.length();
        if (length <= b.sweep_threshold) {
            continue;
        }
        // Only the first fast body pays for this, since the call empties the list.
        refresh_bounds();
        float fraction = 1.0f;
        const btTransform& pose = body.getWorldTransform();
        for (int i = 0; i < static_cast<int>(b.children.size()); ++i) {
            // sweepable rules out mesh children, which makes this cast valid.
            const auto* shape = static_cast<const btConvexShape*>(b.child_shape(i));
            const btTransform from = pose * b.child_transform(i);
            btTransform to = from;
            to.setOrigin(from.getOrigin() + motion);
            SweepCallback cb(*this, b.info, from, to, motion);
            dynamics.convexSweepTest(shape, from, to, cb, 0.0f);
            if (cb.hasHit()) {
                // The body moves as one, so the child that hits first limits it.
                fraction = std::min(fraction, cb.m_closestHitFraction);
            }
        }
        // Touching already (or overlapping): the ordinary contact handles it.
        if (fraction >= 1.0f || fraction * length <= 2.0f * k_sweep_overlap) {
            continue;
        }
        const float travel = fraction * length + k_sweep_overlap;
        // With no gravity, dt 0.02 and speed 50 the motion is 1 long; a hit at fraction 0.3 gives
        // a speed of (0.3 + k_sweep_overlap) / 0.02. Gravity is taken off because the step adds it
        // again.
        body.setLinearVelocity(motion / length * (travel / dt) - gravity * dt);
        // The stored velocity already includes this step's gravity.
        advanced.push_back(Advanced{&b, next});
    }
}

}  // namespace pp
