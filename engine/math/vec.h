#pragma once

// The engine's vector and rotation types. The world is left-handed (x right, y up, z forward);
// the maths is the same as right-handed maths, only the meaning of the axes differs.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace vec3 {
inline constexpr Vec3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 right{1.0f, 0.0f, 0.0f};
}  // namespace vec3

inline constexpr Quat quat_identity{1.0f, 0.0f, 0.0f, 0.0f};

float distance(const Vec3& a, const Vec3& b);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
// Moves from `current` toward `target` by at most `max_step`, landing on the target if closer.
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step);
Vec2 move_towards(const Vec2& current, const Vec2& target, float max_step);
float clamp01(float v);

// Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
Quat quat_from_euler(const Vec3& euler_degrees);
inline Quat quat_from_euler(float x, float y, float z) {
    return quat_from_euler(Vec3{x, y, z});
}
// Reads a rotation back as Euler angles, each axis in [0, 360).
Vec3 euler_from_quat(const Quat& q);
Quat quat_angle_axis(float degrees, const Vec3& axis);
// A rotation whose forward (+z) looks along `forward` with `up` as the up hint.
Quat quat_look_rotation(const Vec3& forward, const Vec3& up = vec3::up);
// Wraps an angle in degrees into [0, 360).
float wrap_degrees(float degrees);
// Spherical interpolation by the shortest way.
Quat slerp(const Quat& a, const Quat& b, float t);

}  // namespace pp
