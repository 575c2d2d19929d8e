#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace pp {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vec3 point{0.0f};
    // Points from the other collider toward the one receiving the report.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Negative while the two overlap.
    float separation = 0.0f;
};

// What a solid contact report tells the receiver about the other side. The pointers stay valid for
// the duration of the call only; keep a Ref to hold on to them.
struct Collision {
    // The other side's rigid body object, or the other collider's object when it has no body.
    GameObject* game_object = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // null for static geometry
    std::vector<ContactPoint> contacts;
    // Velocity of the other side minus the receiver's, at the end of the step.
    Vec3 relative_velocity{0.0f};

    Transform& transform() const;
};

// The nearest hit of a ray cast.
struct RaycastHit {
    Collider* collider = nullptr;
    // The object that carries the hit collider.
    GameObject* game_object = nullptr;
    // The body the collider belongs to (on its object or an ancestor); null for static geometry.
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;

    Transform* transform() const;
};

// Whether a ray cast reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace pp
