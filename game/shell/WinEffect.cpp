#include "game/shell/WinEffect.h"

#include <algorithm>
#include <cmath>

#include "game/shell/SoundManager.h"

namespace pp {

namespace {
constexpr float k_pop_seconds = 0.25f;
constexpr float k_pop_scale = 1.8f;
constexpr float k_gravity = 900.0f;  // reference units per second squared
}  // namespace

float WinEffect::next01() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / static_cast<float>(1u << 24);
}

void WinEffect::on_enable() {
    m_age = 0.0f;
    m_lit = 0;
    m_state = 0x9e3779b9u;
    for (const Ref<GameObject>& s : stars) {
        if (GameObject* g = s.get()) {
            g->set_active(false);
        }
    }
    m_flakes.clear();
    // The reference screen: wider or taller windows only show more of the edges.
    const Vec2 size{1080.0f, 1920.0f};
    for (std::size_t i = 0; i < confetti.size(); ++i) {
        Flake f;
        // Thrown up from a band across the top, so the screen fills from above.
        f.start = Vec2{(next01() - 0.5f) * size.x, 0.5f * size.y - next01() * 0.2f * size.y};
        f.velocity = Vec2{(next01() - 0.5f) * 500.0f, 200.0f + next01() * 500.0f};
        f.phase = next01() * 6.2831853f;
        f.width = 18.0f + next01() * 16.0f;
        m_flakes.push_back(f);
    }
    place_confetti();
}

void WinEffect::place_confetti() {
    for (std::size_t i = 0; i < confetti.size() && i < m_flakes.size(); ++i) {
        RectTransform* rt = confetti[i].get();
        if (!rt) {
            continue;
        }
        const Flake& f = m_flakes[i];
        // Air drag keeps the fall slow and the flakes drifting.
        const float t = m_age;
        const float drag = 1.2f;
        const float k = (1.0f - std::exp(-drag * t)) / drag;
        const float terminal = k_gravity / drag;
        Vec2 p{f.start.x + f.velocity.x * k + 40.0f * std::sin(f.phase + 3.0f * t),
               f.start.y + (f.velocity.y + terminal) * k - terminal * t};
        rt->set_anchored_position(p);
        // A flake turning in the air shows its face and then its edge.
        const float turn = std::abs(std::cos(f.phase + 5.0f * t));
        rt->size_delta = Vec2{f.width * (0.2f + 0.8f * turn), f.width * 0.55f};
        rt->game_object().set_active(t < fall_seconds);
    }
}

void WinEffect::update() {
    m_age += Time::delta_time();
    while (m_lit < static_cast<int>(stars.size()) &&
           m_age >= first_star + star_interval * static_cast<float>(m_lit)) {
        if (GameObject* g = stars[static_cast<std::size_t>(m_lit)].get()) {
            g->set_active(true);
        }
        if (SoundManager* sound = SoundManager::instance.get()) {
            sound->sPlay("star", 1.0f + 0.25f * static_cast<float>(m_lit));
        }
        ++m_lit;
    }
    // Each star lands with a pop: large, then settling to its size.
    for (int k = 0; k < m_lit; ++k) {
        GameObject* g = stars[static_cast<std::size_t>(k)].get();
        if (!g) {
            continue;
        }
        const float since = m_age - (first_star + star_interval * static_cast<float>(k));
        const float pop = std::clamp(1.0f - since / k_pop_seconds, 0.0f, 1.0f);
        const float s = 1.0f + (k_pop_scale - 1.0f) * pop * pop;
        g->transform().set_local_scale(Vec3{s, s, 1.0f});
    }
    place_confetti();
}

}  // namespace pp
