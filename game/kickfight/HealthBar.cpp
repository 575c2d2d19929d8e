#include "game/kickfight/HealthBar.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/kickfight/lvl2playerAi.h"

namespace pp {

namespace {
constexpr float k_jolt_time = 0.25f;
}

Image* HealthBar::image_of(const GameObject& fighter) {
    GameObject* bar = fighter.transform().child(1);
    GameObject* fill = bar ? bar->transform().child(1) : nullptr;
    return fill ? fill->get_component<Image>() : nullptr;
}

void HealthBar::start() {
    GameObject* fighter = transform().parent();
    if (!fighter) {
        return;
    }
    m_image = image_of(*fighter);
    m_body = fighter->transform().child(0);
    if (GameObject* fill = transform().child(1)) {
        m_fill = fill->transform().child(0);
    }
    if (m_image) {
        m_last = m_image->fill_amount();
    }
    m_loud = fighter->compare_tag("Player") && !fighter->get_component<lvl2playerAi>();
}

void HealthBar::late_update() {
    Image* image = m_image.get();
    if (!image) {
        return;
    }
    if (Camera* cam = Camera::main()) {
        transform().set_rotation(cam->transform().rotation());
    }
    const float f = image->fill_amount();
    if (GameObject* fill = m_fill.get()) {
        // Grows from the bar's left end; green when full, red when nearly empty.
        const float len = std::max(f * width, 0.001f);
        fill->transform().set_local_scale(Vec3{len, 0.12f, 0.03f});
        fill->transform().set_local_position(Vec3{(len - width) * 0.5f, 0.0f, -0.02f});
        fill->set_active(f > 0.0f);
        if (auto* r = fill->get_component<MeshRenderer>()) {
            r->material().color =
                Color{std::min(1.0f, 2.0f * (1.0f - f)), std::min(1.0f, 2.0f * f), 0.15f, 1.0f};
        }
    }
    if (f < m_last) {
        m_jolt = k_jolt_time;
        if (AudioSource* s = thud.get()) {
            // A drop of a tenth is the player's kick; the computer fighters kick softer.
            s->set_volume(m_last - f > 0.095f || m_loud ? 1.0f : 0.3f);
            s->play();
        }
    }
    m_last = f;
    if (GameObject* body = m_body.get()) {
        // A quick lean back and return: the hit shows on the body without touching its pose.
        m_jolt = std::max(0.0f, m_jolt - Time::delta_time());
        const float k = m_jolt / k_jolt_time;
        body->transform().set_local_euler_angles(Vec3{-18.0f * k * (1.0f - k) * 4.0f, 0.0f, 0.0f});
    }
}

}  // namespace pp
