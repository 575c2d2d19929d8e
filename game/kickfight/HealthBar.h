#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace pp {

class MeshRenderer;
class RenderSystem;

// A fighter's health bar over its head: child 1 of the fighter. Its child 1 carries the Image
// whose fill fraction is the fighter's health; this component draws that fill as a bar in the
// world, turned to the camera, and jolts the fighter's body (with a thud) when a hit lowers it.
class HealthBar : public Component {
  public:
    // The health image of a fighter: the Image on child 1 of its child 1; null when missing.
    static Image* image_of(const GameObject& fighter);

    float width = 0.9f;     // metres at full health
    Ref<AudioSource> thud;  // played at each hit, loud for the player's own and for its kicks

  protected:
    void start() override;
    void late_update() override;

  private:
    // Turns the bar to the camera; skipped when the bar already holds what that turn gives.
    void face_camera();
    // Leans the body back by the jolt left; skipped the same way.
    void lean(Transform& body, float degrees);

    Ref<Image> m_image;
    Ref<GameObject> m_fill;  // the mesh drawn at the fill's length
    Ref<GameObject> m_body;  // the fighter's posed body, jolted by hits
    float m_last = 1.0f;
    float m_jolt = 0.0f;  // seconds of stagger left
    bool m_loud = false;  // the bar is the player's

    // What the last turns were made from and gave, each pure in its inputs.
    Engine* m_engine = nullptr;
    RenderSystem* m_render = nullptr;
    bool m_faced_once = false;
    const GameObject* m_faced_under = nullptr;
    Quat m_camera_rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Quat m_fighter_rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Quat m_faced{0.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_lean_euler{0.0f};
    Quat m_leant{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_leant_once = false;
    Ref<MeshRenderer> m_fill_renderer;
};

}  // namespace pp
