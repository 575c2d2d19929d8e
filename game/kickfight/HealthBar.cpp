/*
 * Shows a fighter's health as a coloured bar and each loss as a thud and a brief lean. start finds
 * the parts by their child positions; late_update then compares the fill with the one of the frame
 * before, so code that lowers the Image needs no call to this class. Both turning helpers remember
 * their inputs and result, and leave a transform alone that already holds it.
 */
#include "game/kickfight/HealthBar.h"

#include <algorithm>
#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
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
    // Starting from the present fill keeps a bar that begins partly empty from counting as a hit.
    if (m_image) {
        m_last = m_image->fill_amount();
    }
    // Computer fighters carry the same tag, so the absence of their component is what marks the
    // player.
    m_loud = fighter->compare_tag("Player") && !fighter->get_component<lvl2playerAi>();
}

void HealthBar::late_update() {
    Image* image = m_image.get();
    if (!image) {
        return;
    }
    face_camera();
    const float f = image->fill_amount();
    if (GameObject* fill = m_fill.get()) {
        // Grows from the bar's left end; green when full, red when nearly empty.
        const float len = std::max(f * width, 0.001f);
        fill->transform().set_local_scale(Vec3{len, 0.12f, 0.03f});
        // The shift by half the lost length holds the left end still: at width 0.9 and half
        // health, len is 0.45 and x is -0.225, so a mesh of unit length spans -0.45 to 0.
        fill->transform().set_local_position(Vec3{(len - width) * 0.5f, 0.0f, -0.02f});
        fill->set_active(f > 0.0f);
        // The renderer found last time is still the fill's first component, and so what a search finds.
        MeshRenderer* r = m_fill_renderer.get();
        if (!r || fill->components().empty() || fill->components().front().get() != r) {
            r = fill->get_component<MeshRenderer>();
            m_fill_renderer = r;
        }
        if (r) {
            // A fill of 0.75 gives red 0.5 and green 1, a fill of 0.25 the reverse, and one half
            // gives full yellow.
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
        // 4k(1 - k) is 0 at both ends and 1 in the middle, so the lean peaks at 18 degrees when k
        // is 0.5, which is 0.125 s after the hit.
        lean(body->transform(), -18.0f * k * (1.0f - k) * 4.0f);
    }
}

void HealthBar::face_camera() {
    Engine& engine = Engine::current();
    if (&engine != m_engine) {
        m_engine = &engine;
        m_render = &engine.system<RenderSystem>();
    }
    Camera* cam = m_render->main_camera();
    if (!cam) {
        return;
    }
    Transform& t = transform();
    const Quat want = cam->transform().rotation();
    const GameObject* fighter = t.parent();
    const Quat above = fighter ? fighter->transform().rotation() : quat_identity;
    // The bar's own rotation is compared too, so a turn made by other code is noticed and undone.
    if (m_faced_once && fighter == m_faced_under &&
        std::memcmp(&want, &m_camera_rotation, sizeof want) == 0 &&
        std::memcmp(&above, &m_fighter_rotation, sizeof above) == 0 &&
        std::memcmp(&t.local_rotation(), &m_faced, sizeof m_faced) == 0) {
        return;
    }
    t.set_rotation(want);
    m_faced_once = true;
    m_faced_under = fighter;
    m_camera_rotation = want;
    m_fighter_rotation = above;
    m_faced = t.local_rotation();
}

void HealthBar::lean(Transform& body, float degrees) {
    const Vec3 euler{degrees, 0.0f, 0.0f};
    if (m_leant_once && std::memcmp(&euler, &m_lean_euler, sizeof euler) == 0 &&
        std::memcmp(&body.local_rotation(), &m_leant, sizeof m_leant) == 0) {
        return;
    }
    body.set_local_euler_angles(euler);
    m_leant_once = true;
    m_lean_euler = euler;
    m_leant = body.local_rotation();
}

}  // namespace pp
