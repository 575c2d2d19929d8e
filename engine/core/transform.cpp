/*
 * Works out world poses on demand by recursing up the parent chain, and turns world-space writes
 * into values local to the parent. The setters write through store, which stamps a transform only
 * when its bits change, and moved_since looks for newer stamps up the chain. Re-parenting keeps
 * the parent pointer and the parent's child list in step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace pp {

Transform* Transform::parent_transform() const {
    return m_parent ? &m_parent->transform() : nullptr;
}

bool Transform::moved_since(std::uint64_t seen) const {
    // A parent's move shifts this world pose without touching this stamp, so the ancestors are
    // checked too.
    for (const Transform* t = this; t; t = t->parent_transform()) {
        if (t->m_stamp > seen) {
            return true;
        }
    }
    return false;
}

// Needs a parent, which position() checks first. With an unrotated parent at x = 10 and scale 2,
// local x = 1 lands at 12.
Vec3 Transform::position_under_parent() const {
    const Transform& p = m_parent->transform();
    return p.position() + p.rotation() * (p.lossy_scale() * m_local_position);
}

void Transform::set_position(const Vec3& world) {
    if (!m_parent) {
        store(m_local_position, world);
        return;
    }
    const Transform& p = m_parent->transform();
    const Vec3 scale = p.lossy_scale();
    const Vec3 local = glm::inverse(p.rotation()) * (world - p.position());
    // Undoes position_under_parent: world x = 12 under that parent gives (12 - 10) / 2 = 1. An
    // axis the parent scales to zero cannot be undone and gets 0.
    store(m_local_position,
          Vec3{scale.x != 0.0f ? local.x / scale.x : 0.0f, scale.y != 0.0f ? local.y / scale.y : 0.0f,
               scale.z != 0.0f ? local.z / scale.z : 0.0f});
}

Quat Transform::rotation_under_parent() const {
    return glm::normalize(m_parent->transform().rotation() * m_local_rotation);
}

void Transform::set_rotation(const Quat& world) {
    if (!m_parent) {
        store(m_local_rotation, glm::normalize(world));
        return;
    }
    store(m_local_rotation, glm::normalize(glm::inverse(m_parent->transform().rotation()) * world));
}

Vec3 Transform::lossy_scale_under_parent() const {
    return m_parent->transform().lossy_scale() * m_local_scale;
}

void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::Self) {
        // The delta is rotated but not scaled, so a scaled parent does not stretch the step.
        set_position(position() + rotation() * delta);
    } else {
        set_position(position() + delta);
    }
}

void Transform::rotate(const Vec3& euler_degrees, Space space) {
    const Quat q = quat_from_euler(euler_degrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        set_local_rotation(m_local_rotation * q);
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::look_at(const Vec3& target, const Vec3& up) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) {
        return;
    }
    set_rotation(quat_look_rotation(dir, up));
}

Mat4 Transform::local_to_world() const {
    Mat4 m = glm::translate(Mat4(1.0f), position()) * glm::mat4_cast(rotation());
    return glm::scale(m, lossy_scale());
}

Mat4 Transform::world_to_local() const {
    return glm::inverse(local_to_world());
}

Vec3 Transform::transform_point(const Vec3& local_point) const {
    return position() + rotation() * (lossy_scale() * local_point);
}

// Takes the steps of transform_point backwards: position, rotation, then scale. An axis with zero
// scale gives 0.
Vec3 Transform::inverse_transform_point(const Vec3& world_point) const {
    const Vec3 s = lossy_scale();
    const Vec3 l = glm::inverse(rotation()) * (world_point - position());
    return Vec3{s.x != 0.0f ? l.x / s.x : 0.0f, s.y != 0.0f ? l.y / s.y : 0.0f,
                s.z != 0.0f ? l.z / s.z : 0.0f};
}

void Transform::set_parent(GameObject* parent, bool world_position_stays) {
    if (parent == m_parent) {
        return;
    }
    // A parent may not be placed under its own descendant.
    if (parent && (parent == m_owner || parent->transform().is_child_of(*m_owner))) {
        return;
    }
    // The world pose has to be read before m_parent changes, because these getters go through the
    // parent.
    const Vec3 world_pos = position();
    const Quat world_rot = rotation();
    const Vec3 world_scale = lossy_scale();
    if (m_parent) {
        auto& siblings = m_parent->transform().m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), m_owner), siblings.end());
    }
    m_parent = parent;
    ++s_edits;
    if (m_parent) {
        m_parent->transform().m_children.push_back(m_owner);
    }
    if (world_position_stays) {
        set_position(world_pos);
        set_rotation(world_rot);
        // World scale 3 under a parent of scale 2 becomes local 1.5. Under a zero parent scale the
        // world value is kept as the local one.
        const Vec3 ps = m_parent ? m_parent->transform().lossy_scale() : Vec3{1.0f};
        m_local_scale = Vec3{ps.x != 0.0f ? world_scale.x / ps.x : world_scale.x,
                             ps.y != 0.0f ? world_scale.y / ps.y : world_scale.y,
                             ps.z != 0.0f ? world_scale.z / ps.z : world_scale.z};
    }
    // Covers the scale written without store and a new parent that left the local fields alone, so
    // moved_since reports both.
    m_stamp = s_edits;
    // Runs last, when the tree, the pose and the stamp are already up to date.
    m_owner->on_parent_changed();
}

GameObject* Transform::child(int index) const {
    if (index < 0 || index >= child_count()) {
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)];
}

int Transform::sibling_index() const {
    if (!m_parent) {
        return 0;
    }
    const auto& siblings = m_parent->transform().m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), m_owner);
    return static_cast<int>(it - siblings.begin());
}

void Transform::set_sibling_index(int index) {
    if (!m_parent) {
        return;
    }
    auto& siblings = m_parent->transform().m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), m_owner), siblings.end());
    // The object is already out of the list, so the index is its final place. Among four siblings
    // three remain, and the 1 << 30 of set_as_last_sibling clamps to 3, the end.
    const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + clamped, m_owner);
}

GameObject* Transform::root() {
    GameObject* g = m_owner;
    while (g->transform().m_parent) {
        g = g->transform().m_parent;
    }
    return g;
}

// The walk starts at the parent, so an object is not its own child; set_parent tests that case
// separately.
bool Transform::is_child_of(const GameObject& ancestor) const {
    for (GameObject* p = m_parent; p; p = p->transform().m_parent) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace pp
