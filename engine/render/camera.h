#pragma once

#include "engine/core/component.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"

namespace pp {

class Engine;

enum class CameraClear { SolidColor, DepthOnly, Nothing };

// A perspective camera looking along its object's forward (+z). Its picture fills the window;
// the aspect follows Engine::screen_size(), so a resized window keeps its proportions.
class Camera : public Component {
  public:
    ~Camera() override;

    // Vertical field of view in degrees (the scopes zoom by lowering it).
    float field_of_view = 60.0f;
    float near_clip_plane = 0.3f;
    float far_clip_plane = 1000.0f;
    Color background{0.56f, 0.80f, 0.96f, 1.0f};
    CameraClear clear_flags = CameraClear::SolidColor;
    // Cameras draw in increasing depth; a later one draws over an earlier one.
    int depth = 0;

    // Width over height of the screen.
    float aspect() const;
    Mat4 view_matrix() const;
    Mat4 projection_matrix() const;
    Mat4 projection_matrix(float aspect) const;

    // A ray from the near plane through a screen point in pixels (origin at the bottom left of
    // Engine::screen_size()).
    Ray screen_point_to_ray(const Vec2& pixels) const;
    // Pixels from the bottom left, and z the distance in front of the camera along its forward.
    Vec3 world_to_screen_point(const Vec3& world) const;

    // The first enabled camera on an object tagged "MainCamera", else the first enabled camera;
    // null when there is none.
    static Camera* main();
    static Camera* main(Engine& engine);

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_registered = false;
};

}  // namespace pp
