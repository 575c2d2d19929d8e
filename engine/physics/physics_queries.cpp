// Ray casts and counts.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace pp {

using namespace physics_detail;

namespace {

// Answers ray casts with the nearest acceptable collider and counts the live bodies and colliders.
// raycast refuses bad input, brings the world and its bounds up to date, then hands NearestRay to
// Bullet, which asks needsCollision before testing an object and calls addSingleResult for the
// hits it finds. An accepted hit shortens the ray, so the last one kept is the nearest.
struct NearestRay : btCollisionWorld::RayResultCallback {
    NearestRay(PhysicsWorldImpl& impl, LayerMask mask, QueryTriggers triggers, const btVector3& from,
               const btVector3& to)
        : m_impl(impl), m_mask(mask), m_triggers(triggers), m_from(from), m_to(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo& i = info_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (i.kind == ObjectKind::Trigger && m_triggers == QueryTriggers::Ignore) {
            return false;
        }
        // A body without solid colliders holds the shared empty shape, so there is nothing to hit.
        return !(i.kind == ObjectKind::Body && i.body->children.empty());
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const ObjectInfo& i = info_of(r.m_collisionObject);
        const btVector3 point = m_from.lerp(m_to, r.m_hitFraction);
        int index = -1;
        if (i.kind == ObjectKind::Body && r.m_localShapeInfo) {
            // For a compound of convex shapes Bullet puts the child's index here; -1 means no
            // index is known.
            index = r.m_localShapeInfo->m_triangleIndex;
        }
        ColliderRecord* c = m_impl.collider_at(i, index, point);
        if (!c || c->removed || !m_mask.contains(c->collider->game_object().layer())) {
            // Returning the old fraction leaves the ray its length, so a collider behind a
            // masked-out one can still be hit.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    PhysicsWorldImpl& m_impl;
    LayerMask m_mask;
    QueryTriggers m_triggers;
    btVector3 m_from;
    btVector3 m_to;
    ColliderRecord* hit = nullptr;
    btVector3 normal{0.0f, 0.0f, 0.0f};
};

}  // namespace

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float max_distance, LayerMask mask,
                           QueryTriggers triggers) {
    PhysicsWorldImpl& w = *m_impl;
    if (!finite(ray.origin) || !finite(ray.direction) || std::isnan(max_distance)) {
        if (!w.warned_ray_nan) {
            w.warned_ray_nan = true;
            m_engine->log().warning("raycast refused: its origin, direction or length is not a number");
        }
        return false;
    }
    const float len2 = glm::dot(ray.direction, ray.direction);
    if (!(len2 > 1e-24f)) {
        if (!w.warned_ray_zero) {
            w.warned_ray_zero = true;
            m_engine->log().warning("raycast refused: its direction is zero");
        }
        return false;
    }
    // A good ray arms both warnings again, so a run of bad ones logs once.
    w.warned_ray_nan = w.warned_ray_zero = false;
    if (max_distance <= 0.0f) {
        return false;
    }
    // Rays between steps, with nothing moved in between, need not look at every collider again.
    if (!w.up_to_date()) {
        w.prepare();
    }
    // prepare may have moved bodies without updating their boxes, and the ray finds objects
    // through those boxes.
    w.refresh_bounds();
    const Vec3 dir = ray.direction / std::sqrt(len2);
    float length = std::min(max_distance, k_max_ray);
    const btVector3 from = to_bt(ray.origin);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const btVector3 to = to_bt(ray.origin + dir * length);
        NearestRay cb(w, mask, triggers, from, to);
        w.dynamics.rayTest(from, to, cb);
        if (!cb.hit) {
            return false;
        }
        const float distance = cb.m_closestHitFraction * length;
        if (attempt == 0 && distance > k_refine_ray) {
            // A far hit is cast again over a ray ending one unit past it, so the fraction covers a
            // shorter span: a hit at 400 on a ray of 1000 is recast at 401, if 400 exceeds
            // k_refine_ray.
            length = std::min(distance + 1.0f, length);
            continue;
        }
        hit.collider = cb.hit->collider;
        hit.game_object = &cb.hit->collider->game_object();
        hit.rigidbody = cb.hit->owner ? cb.hit->owner->rb : nullptr;
        hit.distance = distance;
        hit.point = ray.origin + dir * distance;
        const Vec3 n = to_vec(cb.normal);
        const float nl = glm::length(n);
        // A zero normal cannot be normalised; the hit then faces back along the ray.
        hit.normal = nl > 0.0f ? n / nl : -dir;
        return true;
    }
    return false;
}

std::size_t PhysicsWorld::body_count() const {
    // Removed records stay in the list until compact runs, so the size alone would count too many.
    return static_cast<std::size_t>(std::count_if(m_impl->bodies.begin(), m_impl->bodies.end(),
                                                  [](const auto& b) { return !b->removed; }));
}

std::size_t PhysicsWorld::collider_count() const {
    return static_cast<std::size_t>(std::count_if(m_impl->colliders.begin(), m_impl->colliders.end(),
                                                  [](const auto& c) { return !c->removed; }));
}

}  // namespace pp
