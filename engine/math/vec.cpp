#include "engine/math/vec.h"

#include <algorithm>
#include <cmath>

namespace pp {

namespace {
constexpr float k_deg = 3.14159265358979323846f / 180.0f;
}

float distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step) {
    const Vec3 delta = target - current;
    const float len = glm::length(delta);
    if (len <= max_step || len == 0.0f) {
        return target;
    }
    return current + delta / len * max_step;
}

Vec2 move_towards(const Vec2& current, const Vec2& target, float max_step) {
    const Vec2 delta = target - current;
    const float len = glm::length(delta);
    if (len <= max_step || len == 0.0f) {
        return target;
    }
    return current + delta / len * max_step;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float wrap_degrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) {
        w += 360.0f;
    }
    // fmod of a tiny negative can round up to exactly 360.
    if (w >= 360.0f) {
        w -= 360.0f;
    }
    return w;
}

Quat quat_angle_axis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * k_deg, glm::normalize(axis));
}

Quat quat_from_euler(const Vec3& e) {
    const Quat qx = glm::angleAxis(e.x * k_deg, vec3::right);
    const Quat qy = glm::angleAxis(e.y * k_deg, vec3::up);
    const Quat qz = glm::angleAxis(e.z * k_deg, vec3::forward);
    // z is applied first, then x, then y.
    return qy * qx * qz;
}

Vec3 euler_from_quat(const Quat& q_in) {
    const Quat q = glm::normalize(q_in);
    // Rotation matrix R = Ry * Rx * Rz; R[2][1] (row 1, column 2 in glm's column-major) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(q);
    // glm: m[col][row].
    const float m12 = m[2][1];  // row 1, column 2
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.9999999f) {
        y = std::atan2(m[2][0], m[2][2]);  // row 0 col 2, row 2 col 2
        z = std::atan2(m[0][1], m[1][1]);  // row 1 col 0, row 1 col 1
    } else {
        // Gimbal lock: put everything into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap_degrees(x / k_deg), wrap_degrees(y / k_deg), wrap_degrees(z / k_deg)};
}

Quat quat_look_rotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) {
        return quat_identity;
    }
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: any right vector perpendicular to forward.
        r = glm::cross(std::abs(f.x) < 0.9f ? vec3::right : vec3::forward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    Quat bb = b;
    if (glm::dot(a, b) < 0.0f) {
        bb = -b;
    }
    return glm::normalize(glm::slerp(a, bb, t));
}

}  // namespace pp
