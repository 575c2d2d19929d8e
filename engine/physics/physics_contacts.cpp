// Which pairs collide, and the contact reports of a step.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

namespace pp {

using namespace physics_detail;

// Finds which collider of a body a contact point belongs to. The result is null only for a body
// without children; with a single child the index is not looked at.
ColliderRecord* PhysicsWorldImpl::child_at(const BodyRecord& b, int index, const btVector3& point) const {
    if (b.children.empty()) {
        return nullptr;
    }
    if (b.children.size() == 1) {
        return b.children.front();
    }
    if (!b.has_mesh_child && index >= 0 && static_cast<std::size_t>(index) < b.children.size()) {
        return b.children[static_cast<std::size_t>(index)];
    }
    // A mesh child reports triangle numbers instead of its child number: find it by place.
    const btTransform& pose = b.body->getWorldTransform();
    // The first child whose world box holds the point wins, so where boxes overlap the lower child
    // number is chosen. The slack lets points slightly outside a shape still match: a box from 0
    // to 1 accepts -0.05 to 1.05.
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        btVector3 lo;
        btVector3 hi;
        b.children[i]->shape->getAabb(pose * b.child_transform(static_cast<int>(i)), lo, hi);
        const btVector3 slack(0.05f, 0.05f, 0.05f);
        lo -= slack;
        hi += slack;
        if (point.x() >= lo.x() && point.y() >= lo.y() && point.z() >= lo.z() && point.x() <= hi.x() &&
            point.y() <= hi.y() && point.z() <= hi.z()) {
            return b.children[i];
        }
    }
    // No box matched; the contact is credited to the first child so that it is not lost.
    return b.children.front();
}

// Only a body needs the search; the other kinds carry their one collider directly.
ColliderRecord* PhysicsWorldImpl::collider_at(const ObjectInfo& i, int index, const btVector3& point) const {
    if (i.kind == ObjectKind::Body) {
        return child_at(*i.body, index, point);
    }
    return i.collider;
}

// Flattens Bullet's manifolds into two arrays: each entry names a collider pair and owns the run
// of points from first to first + count. A pair can get several entries, from different manifolds
// or when children alternate within one; the sort at the end brings them together for
// report_contacts.
void PhysicsWorldImpl::gather_contacts() {
    entries.clear();
    points.clear();
    const int n = dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
        const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
        const int count = man->getNumContacts();
        if (count == 0) {
            continue;
        }
        const ObjectInfo& a = info_of(man->getBody0());
        const ObjectInfo& b = info_of(man->getBody1());
        // A manifold outlives a pair that no longer collides (a body made kinematic).
        if (!pair_allowed(a, b)) {
            continue;
        }
        const bool trigger = a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger;
        // Points into entries, which may reallocate on push_back; that is harmless because the
        // pointer is taken anew right after each push.
        PairEntry* entry = nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            // Solid pairs keep points with a positive distance, so they can count as touching
            // slightly before they overlap.
            if (trigger && pt.getDistance() > 0.0f) {
                continue;  // near, not inside
            }
            ColliderRecord* ca = collider_at(a, pt.m_index0, pt.getPositionWorldOnA());
            ColliderRecord* cb = collider_at(b, pt.m_index1, pt.getPositionWorldOnB());
            if (!ca || !cb || ca == cb) {
                continue;
            }
            // The lower serial goes first, so a pair has the same key whichever way round Bullet
            // lists it: serials 7 and 3 give (3, 7) both times.
            const bool a_low = ca->serial < cb->serial;
            ColliderRecord* lo = a_low ? ca : cb;
            ColliderRecord* hi = a_low ? cb : ca;
            if (!entry || entry->lo != lo || entry->hi != hi) {
                PairEntry e;
                e.key = ContactKey{lo->serial, hi->serial};
                e.lo = lo;
                e.hi = hi;
                e.trigger = trigger;
                // Taken before the point is pushed, so it is the index of this entry's first
                // point.
                e.first = static_cast<std::uint32_t>(points.size());
                entries.push_back(e);
                entry = &entries.back();
            }
            ContactPoint p;
            p.point = to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from B toward A.
            const Vec3 toward_a = to_vec(pt.m_normalWorldOnB);
            // Stored pointing toward lo, which suits the report to lo; deliver turns it round for
            // hi.
            p.normal = a_low ? toward_a : -toward_a;
            p.separation = pt.getDistance();
            points.push_back(p);
            ++entry->count;
        }
    }
    // report_contacts relies on ascending keys, both to group equal pairs and to compare with the
    // previous step. Equal keys fall back to first because std::sort does not keep their order by
    // itself.
    std::sort(entries.begin(), entries.end(), [](const PairEntry& x, const PairEntry& y) {
        return x.key == y.key ? x.first < y.first : x.key < y.key;
    });
}

// Anything without a body in the world counts as standing still. Only linear velocity is used;
// spin does not enter.
Vec3 PhysicsWorldImpl::velocity_of(const ColliderRecord& c) const {
    if (!c.owner || !c.owner->in_world) {
        return Vec3{0.0f};
    }
    return to_vec(c.owner->body->getLinearVelocity());
}

// True when nothing but colliders and bodies sits on the object, which also holds for an object
// with no components.
bool PhysicsWorldImpl::physics_only(const GameObject& g) {
    for (const auto& comp : g.components()) {
        if (!dynamic_cast<const Collider*>(comp.get()) && !dynamic_cast<const Rigidbody*>(comp.get())) {
            return false;
        }
    }
    return true;
}

// Tells whether a report could reach any component other than a collider or body. The answer is
// cached and worked out again when a component count or the last component of either object
// changes.
bool PhysicsWorldImpl::listens(ColliderRecord& self) {
    const GameObject& g = self.collider->game_object();
    const GameObject* body = self.owner && !self.owner->removed ? &self.owner->rb->game_object() : nullptr;
    // A body on the collider's own object is already covered by g and must not count twice.
    if (body == &g) {
        body = nullptr;
    }
    const auto& comps = g.components();
    // Packs both counts into one number: 3 components here and 2 on the body's object give 3 + 2 *
    // 65536 = 131075.
    const std::size_t size = comps.size() + (body ? body->components().size() << 16 : 0);
    const void* last = comps.empty() ? nullptr : comps.back().get();
    const void* body_last = body && !body->components().empty() ? body->components().back().get() : nullptr;
    if (size != self.listen_key_size || last != self.listen_key_last || body_last != self.listen_key_body) {
        self.listen_key_size = size;
        self.listen_key_last = last;
        self.listen_key_body = body_last;
        self.listens = !physics_only(g) || (body && !physics_only(*body));
    }
    return self.listens;
}

// Copies the pointers before any handler runs, so a handler that adds a component does not disturb
// the loop. The collider's object comes first, then the body's object if it is a different one.
void PhysicsWorldImpl::collect_receivers(const ColliderRecord& self) {
    receivers.clear();
    const GameObject& g = self.collider->game_object();
    for (const auto& comp : g.components()) {
        receivers.push_back(comp.get());
    }
    if (self.owner && !self.owner->removed && &self.owner->rb->game_object() != &g) {
        for (const auto& comp : self.owner->rb->game_object().components()) {
            receivers.push_back(comp.get());
        }
    }
}

// Reports a pair to one side only; report_contacts calls it once for each side. The entries from
// first up to, but not including, last all share the pair's key.
void PhysicsWorldImpl::deliver(ColliderRecord& self, ColliderRecord& other, bool trigger, bool enter,
                               std::size_t first, std::size_t last, bool self_is_lo) {
    // The flags are read after handlers may have removed a collider, so a record has to stay
    // allocated until the reporting loop is done.
    if (self.removed || other.removed) {
        return;  // an earlier report switched one of them off
    }
    if (!listens(self)) {
        return;
    }
    collect_receivers(self);
    // Trigger reports carry just the other collider, and come only on entry because
    // report_contacts filters out the rest.
    if (trigger) {
        Collider& o = *other.collider;
        for (Component* c : receivers) {
            ContactDispatch::trigger_enter(*c, o);
        }
        return;
    }
    // Stay reports recur every step for each resting pair, so the contact list is not built unless
    // some receiver hears them.
    if (!enter && std::none_of(receivers.begin(), receivers.end(),
                               [](const Component* c) { return ContactDispatch::hears_stay(*c); })) {
        return;
    }
    // One shared object is reused for all reports, which saves allocations but means its contents
    // last only until the next report.
    Collision& col = scratch;
    col.collider = other.collider;
    col.rigidbody = other.owner ? other.owner->rb : nullptr;
    col.game_object = col.rigidbody ? &col.rigidbody->game_object() : &other.collider->game_object();
    col.relative_velocity = velocity_of(other) - velocity_of(self);
    col.contacts.clear();
    // Joins the points of all the pair's entries, so the receiver gets one report per pair and
    // step, not one per manifold.
    for (std::size_t i = first; i < last; ++i) {
        const PairEntry& e = entries[i];
        for (std::uint32_t k = 0; k < e.count; ++k) {
            ContactPoint p = points[e.first + k];
            if (!self_is_lo) {
                p.normal = -p.normal;
            }
            col.contacts.push_back(p);
        }
    }
    for (Component* c : receivers) {
        if (enter) {
            ContactDispatch::collision_enter(*c, col);
        } else {
            ContactDispatch::collision_stay(*c, col);
        }
    }
}

// Compares this step's pairs with those of the step before to tell entering from staying. A pair
// that stops touching gets no report; it just drops out of the list and enters afresh if it
// returns.
void PhysicsWorldImpl::report_contacts() {
    gather_contacts();
    current.clear();
    dispatching = true;
    std::size_t prev = 0;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].key == entries[i].key) {
            ++j;
        }
        const ContactKey key = entries[i].key;
        // Recorded before delivery, so a pair counts as known next step even if nobody listened.
        current.push_back(key);
        // Both lists are sorted, so one forward pass is enough. With (1,2) and (3,4) before and
        // (3,4) and (5,6) now, prev skips (1,2), finds (3,4) staying, then runs off the end and
        // (5,6) enters.
        while (prev < previous.size() && previous[prev] < key) {
            ++prev;
        }
        const bool was = prev < previous.size() && previous[prev] == key;
        const bool trigger = entries[i].trigger;
        // Solid pairs are reported every step, triggers only in the step they begin to overlap.
        if (!trigger || !was) {
            ColliderRecord& lo = *entries[i].lo;
            ColliderRecord& hi = *entries[i].hi;
            deliver(lo, hi, trigger, !was, i, j, true);
            deliver(hi, lo, trigger, !was, i, j, false);
        }
        i = j;
    }
    dispatching = false;
    // Swapping keeps the storage of both lists for reuse in later steps.
    previous.swap(current);
}

namespace physics_detail {

// Bullet's own test goes first, then the resting rule, then the pair filter that gather_contacts
// also applies.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) {
        return false;
    }
    const ObjectInfo& ia = info_of(a);
    const ObjectInfo& ib = info_of(b);
    // A kinematic body at rest against a body held in place (winners standing in the finish):
    // neither has moved since their contact was last worked out, so it keeps the points it has,
    // as a pair of sleeping bodies does.
    if ((m_impl.held(ia) && resting_kinematic(*b, ib)) || (m_impl.held(ib) && resting_kinematic(*a, ia))) {
        return false;
    }
    return m_impl.pair_allowed(ia, ib);
}

// A trigger resting against a still kinematic body keeps the points of its last test, as a pair
// held by the rule above does; a pair never tested yet is tested.
void Dispatcher::near_pair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info) {
    // An existing algorithm means the pair has been tested before and may have points to keep.
    if (pair.m_algorithm) {
        const auto& self = static_cast<const Dispatcher&>(dispatcher);
        const ObjectInfo& a = info_of(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        const ObjectInfo& b = info_of(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        // Returning here leaves the old manifold in place, so gather_contacts still finds the
        // overlap and the trigger does not enter again.
        if (self.m_impl.settled_trigger_pair(a, b)) {
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Rest is judged by Bullet's activation state, not by velocity.
bool Dispatcher::resting_kinematic(const btCollisionObject& o, const ObjectInfo& i) {
    return i.kind == ObjectKind::Body && i.body->kinematic && !o.isActive();
}

// Turns pairs away before they reach the dispatcher. At least one side must belong to a body, and
// Bullet asks when two bounding boxes start to overlap, not on every step.
bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const ObjectInfo& a = info_of(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo& b = info_of(static_cast<btCollisionObject*>(p1->m_clientObject));
    if ((!a.body && !b.body) || PhysicsWorldImpl::never_pair(a, b)) {
        return false;
    }
    const bool solid = a.kind != ObjectKind::Trigger && b.kind != ObjectKind::Trigger;
    // Two solids need a dynamic side to be worth testing. Triggers are exempt, so a kinematic body
    // can still set them off.
    if (solid && !PhysicsWorldImpl::dynamic(a) && !PhysicsWorldImpl::dynamic(b)) {
        return false;
    }
    // A body without colliders has nothing to touch, and child_at would find no collider for it.
    const auto empty_body = [](const ObjectInfo& i) {
        return i.kind == ObjectKind::Body && i.body->children.empty();
    };
    return !empty_body(a) && !empty_body(b);
}

}  // namespace physics_detail

}  // namespace pp
