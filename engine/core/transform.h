#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

class GameObject;

enum class Space { World, Self };

// Position, rotation and scale of a game object, relative to its parent, with ordered children.
class Transform {
  public:
    explicit Transform(GameObject& owner) : m_owner(&owner) {}

    GameObject& game_object() const { return *m_owner; }

    const Vec3& local_position() const { return m_local_position; }
    void set_local_position(const Vec3& p) { store(m_local_position, p); }
    const Quat& local_rotation() const { return m_local_rotation; }
    void set_local_rotation(const Quat& q) { store(m_local_rotation, glm::normalize(q)); }
    const Vec3& local_scale() const { return m_local_scale; }
    void set_local_scale(const Vec3& s) { store(m_local_scale, s); }

    // An object at the top of the tree is where its own fields say: read in place, without a call.
    Vec3 position() const { return m_parent ? position_under_parent() : m_local_position; }
    void set_position(const Vec3& p);
    Quat rotation() const { return m_parent ? rotation_under_parent() : m_local_rotation; }
    void set_rotation(const Quat& q);
    Vec3 lossy_scale() const { return m_parent ? lossy_scale_under_parent() : m_local_scale; }

    // Euler angles in degrees, read back per axis in [0, 360).
    Vec3 euler_angles() const { return euler_from_quat(rotation()); }
    void set_euler_angles(const Vec3& e) { set_rotation(quat_from_euler(e)); }
    Vec3 local_euler_angles() const { return euler_from_quat(m_local_rotation); }
    void set_local_euler_angles(const Vec3& e) { set_local_rotation(quat_from_euler(e)); }

    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 right() const { return rotation() * vec3::right; }
    Vec3 up() const { return rotation() * vec3::up; }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& euler_degrees, Space space = Space::Self);
    void look_at(const Vec3& target, const Vec3& up = vec3::up);

    Mat4 local_to_world() const;
    Mat4 world_to_local() const;
    Vec3 transform_point(const Vec3& local_point) const;
    Vec3 inverse_transform_point(const Vec3& world_point) const;
    Vec3 transform_direction(const Vec3& local_dir) const { return rotation() * local_dir; }

    GameObject* parent() const { return m_parent; }
    Transform* parent_transform() const;
    // Re-parents; with `world_position_stays` the world pose is kept, otherwise the local one.
    void set_parent(GameObject* parent, bool world_position_stays = true);
    int child_count() const { return static_cast<int>(m_children.size()); }
    GameObject* child(int index) const;
    const std::vector<GameObject*>& children() const { return m_children; }
    int sibling_index() const;
    // Moves this object to a place among its siblings (clamped to the list); later siblings draw on
    // top in the user interface.
    void set_sibling_index(int index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling() { set_sibling_index(1 << 30); }
    GameObject* root();
    bool is_child_of(const GameObject& ancestor) const;

    // Counts every change to any transform's pose, parent or an object's layer on this thread (an
    // engine and its objects live on one): a cache of world poses compares it to know whether
    // anything could have moved since.
    static std::uint64_t edits() { return s_edits; }
    static void note_edit() { ++s_edits; }
    // Whether this pose, or the pose of anything above it, has changed since edits() read `seen`.
    bool moved_since(std::uint64_t seen) const;

  private:
    static inline thread_local std::uint64_t s_edits = 0;
    // Writing back the bits a value already has is no edit: a standing agent or an idle health
    // bar set every frame then leaves the physics nothing to look at.
    template <class T>
    void store(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) != 0) {
            field = value;
            m_stamp = ++s_edits;
        }
    }
    Vec3 position_under_parent() const;
    Quat rotation_under_parent() const;
    Vec3 lossy_scale_under_parent() const;
    friend class GameObject;
    friend class Engine;
    GameObject* m_owner;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    Vec3 m_local_position{0.0f};
    Quat m_local_rotation{quat_identity};
    Vec3 m_local_scale{1.0f};
    std::uint64_t m_stamp = 0;  // edits() just after this transform's last change
};

}  // namespace pp
