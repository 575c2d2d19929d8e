/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * between screen pixels and world space. Both directions use the engine's current screen size, so
 * results follow a resize. Enabling registers the camera with the renderer; disabling and
 * destruction unregister it.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace pp {

namespace {
constexpr float k_deg = 3.14159265358979323846f / 180.0f;
}

Camera::~Camera() {
    detail::render_unregister(*this, m_registered);
}
void Camera::on_enable() {
    detail::render_register(*this, m_registered);
}
void Camera::on_disable() {
    detail::render_unregister(*this, m_registered);
}

float Camera::aspect() const {
    const Vec2 s = game_object().engine().screen_size();
    return s.y > 0.0f ? s.x / s.y : 1.0f;
}

Mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    const Quat r = t.rotation();
    // The world and the view are both left-handed (x right, y up, z forward): no axis flip.
    return glm::mat4_cast(glm::conjugate(r)) * glm::translate(Mat4(1.0f), -t.position());
}

Mat4 Camera::projection_matrix() const {
    return projection_matrix(aspect());
}

Mat4 Camera::projection_matrix(float a) const {
    const float fov = std::clamp(field_of_view, 0.01f, 179.0f) * k_deg;
    const float n = std::max(1e-4f, near_clip_plane);
    // Keeps the far plane beyond the near one; equal planes would divide by zero in the
    // projection.
    const float f = std::max(n * 1.001f, far_clip_plane);
    return glm::perspectiveLH_NO(fov, a > 0.0f ? a : 1.0f, n, f);
}

Ray Camera::screen_point_to_ray(const Vec2& pixels) const {
    const Vec2 size = game_object().engine().screen_size();
    const float w = size.x > 0.0f ? size.x : 1.0f;
    const float h = size.y > 0.0f ? size.y : 1.0f;
    const float nx = 2.0f * pixels.x / w - 1.0f;
    const float ny = 2.0f * pixels.y / h - 1.0f;
    const float tan_half = std::tan(0.5f * std::clamp(field_of_view, 0.01f, 179.0f) * k_deg);
    // Depth is 1, so scaling by the near distance lands on the near plane. On a 540 by 960 screen,
    // pixel (540, 480) gives nx = 1 and ny = 0.
    const Vec3 dir_view{nx * tan_half * (w / h), ny * tan_half, 1.0f};
    const Transform& t = transform();
    const Quat r = t.rotation();
    Ray ray;
    ray.origin = t.position() + r * (dir_view * near_clip_plane);
    ray.direction = glm::normalize(r * dir_view);
    return ray;
}

Vec3 Camera::world_to_screen_point(const Vec3& world) const {
    const Vec2 size = game_object().engine().screen_size();
    const Vec4 clip = projection_matrix() * view_matrix() * Vec4(world, 1.0f);
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    // `w` is the depth in front of the camera, so a point level with it has no screen position.
    // Points behind give a negative z and mirrored pixels; check z first.
    if (std::abs(clip.w) < 1e-9f) {
        return {0.0f, 0.0f, local.z};
    }
    const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    return {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, local.z};
}

Camera* Camera::main() {
    return main(Engine::current());
}

Camera* Camera::main(Engine& engine) {
    return engine.system<RenderSystem>().main_camera();
}

}  // namespace pp
