/*
 * Validates collider settings and passes each accepted change to the physics world. A setter
 * repairs or refuses bad input, stores the result and calls notify_shape_changed, which reaches
 * the world only once the collider has been enabled and has a record there. Until then the values
 * just wait in the members. Enabling looks the world up and registers the collider, while
 * disabling and destruction take it out again.
 */
#include "engine/physics/collider.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace pp {

namespace {

// Without a current engine the message is dropped, so setters can also run before one exists.
void warn(const Component& c, const std::string& text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().warning(c.type_name() + " on \"" + c.name() + "\": " + text);
    }
}

// The nearest usable size: a negative size counts by its magnitude, zero or not-a-number becomes
// one millimetre.
constexpr float k_min_size = 0.001f;
float usable(float v) {
    // Infinity ends up here as well as not-a-number, so every size that gets through is finite.
    if (!std::isfinite(v) || v == 0.0f) {
        return k_min_size;
    }
    // The lower limit also catches tiny values: -2 gives 2, but 0.0004 gives 0.001.
    return std::max(std::fabs(v), k_min_size);
}
// True exactly when usable() would return v unchanged, so the setters warn only when they really
// alter a size.
bool usable_as_is(float v) {
    return std::isfinite(v) && v >= k_min_size;
}

std::string text(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

Transform& Collision::transform() const {
    return game_object->transform();
}

Transform* RaycastHit::transform() const {
    return game_object ? &game_object->transform() : nullptr;
}

Collider::~Collider() {
    // on_disable does not clear m_world, so the record is tested too before asking for a removal.
    if (m_world && m_record) {
        m_world->remove_collider(*this);
    }
}

void Collider::on_enable() {
    m_world = &game_object().engine().system<PhysicsWorld>();
    m_world->add_collider(*this);
}

void Collider::on_disable() {
    if (m_world) {
        m_world->remove_collider(*this);
    }
}

// Each setter ends here. Before the first on_enable m_world is null and nothing happens.
void Collider::notify_shape_changed() {
    if (m_world && m_record) {
        m_world->collider_changed(*this);
    }
}

void Collider::set_trigger(bool trigger) {
    // Setting the same value again causes no work in the world; the other setters notify even when
    // nothing changed.
    if (trigger == m_trigger) {
        return;
    }
    m_trigger = trigger;
    notify_shape_changed();
}

void Collider::set_center(const Vec3& center) {
    // There is no sensible replacement for a bad position, so the whole vector is refused and the
    // old centre stays, even if only one coordinate is bad.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        warn(*this, "a centre that is not a number was refused");
        return;
    }
    m_center = center;
    notify_shape_changed();
}

void Collider::set_friction(float friction) {
    // Negative and non-finite values become 0 without a warning. There is no upper limit, so 1.5
    // is kept.
    m_friction = std::isfinite(friction) && friction > 0.0f ? friction : 0.0f;
    notify_shape_changed();
}

void Collider::set_bounciness(float bounciness) {
    // Finiteness is tested first because a not-a-number would pass through min and max unchanged.
    // Infinity therefore gives 0, not 1.
    m_bounciness = std::isfinite(bounciness) ? std::min(std::max(bounciness, 0.0f), 1.0f) : 0.0f;
    notify_shape_changed();
}

Rigidbody* Collider::attached_rigidbody() const {
    if (m_world) {
        return m_world->owner_of(*this);
    }
    // Not enabled yet, so the hierarchy is searched from this object upward and the nearest body
    // wins.
    for (const GameObject* g = &game_object(); g; g = g->transform().parent()) {
        if (Rigidbody* rb = g->get_component<Rigidbody>()) {
            return rb;
        }
    }
    return nullptr;
}

void BoxCollider::set_size(const Vec3& size) {
    // Each axis is repaired on its own: (2, 0, -3) becomes (2, 0.001, 3), with one warning for the
    // whole vector.
    const Vec3 fixed{usable(size.x), usable(size.y), usable(size.z)};
    if (!usable_as_is(size.x) || !usable_as_is(size.y) || !usable_as_is(size.z)) {
        warn(*this, "size " + text(size) + " is not positive; using " + text(fixed));
    }
    m_size = fixed;
    notify_shape_changed();
}

void SphereCollider::set_radius(float radius) {
    if (!usable_as_is(radius)) {
        warn(*this, "radius " + std::to_string(radius) + " is not positive; using " +
                        std::to_string(usable(radius)));
    }
    m_radius = usable(radius);
    notify_shape_changed();
}

void CapsuleCollider::set_radius(float radius) {
    if (!usable_as_is(radius)) {
        warn(*this, "radius " + std::to_string(radius) + " is not positive; using " +
                        std::to_string(usable(radius)));
    }
    m_radius = usable(radius);
    notify_shape_changed();
}

// Height and radius are stored independently, so the two setters can be called in either order.
void CapsuleCollider::set_height(float height) {
    if (!usable_as_is(height)) {
        warn(*this, "height " + std::to_string(height) + " is not positive; using " +
                        std::to_string(usable(height)));
    }
    m_height = usable(height);
    notify_shape_changed();
}

void CapsuleCollider::set_direction(int axis) {
    if (axis < 0 || axis > 2) {
        warn(*this, "direction " + std::to_string(axis) + " is not an axis (0 x, 1 y, 2 z); using 1 (y)");
        axis = 1;
    }
    m_direction = axis;
    notify_shape_changed();
}

// Filters whole triangles and leaves the vertex array as it is. If no triangle survives, the
// collider holds an empty index list and the world is still notified.
void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    std::size_t dropped = 0;
    // Written as i + 2 < size because size - 2 would wrap around for lists shorter than two. Seven
    // indices give triangles at 0 and 3 and leave one trailing index.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i];
        const std::uint32_t b = indices[i + 1];
        const std::uint32_t c = indices[i + 2];
        const std::size_t n = vertices.size();
        const bool in_range = a < n && b < n && c < n;
        // in_range must come first, since it keeps the reads below inside the array. One sum per
        // vertex is enough because a not-a-number or infinity in any coordinate carries into it.
        const bool finite = in_range && std::isfinite(vertices[a].x + vertices[a].y + vertices[a].z) &&
                            std::isfinite(vertices[b].x + vertices[b].y + vertices[b].z) &&
                            std::isfinite(vertices[c].x + vertices[c].y + vertices[c].z);
        if (!finite) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (indices.size() % 3 != 0) {
        warn(*this, std::to_string(indices.size() % 3) + " trailing indices do not make a triangle; dropped");
    }
    if (dropped > 0) {
        warn(*this, std::to_string(dropped) +
                        " triangles with an index out of range or a vertex that is not a "
                        "number were dropped");
    }
    // Unused vertices are kept too, so the surviving indices need no renumbering.
    m_vertices = std::move(vertices);
    m_indices = std::move(kept);
    notify_shape_changed();
}

}  // namespace pp
