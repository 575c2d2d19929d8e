#include "engine/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace pp {

namespace {

// Above this share of the period a frame is at risk; below the lower one there is room to grow.
constexpr double k_high = 0.85;
constexpr double k_target = 0.70;
constexpr double k_low = 0.60;
constexpr int k_calm_needed = 30;
constexpr float k_step = 0.05f;
constexpr float k_min_rows = 720.0f;

// Scales come in steps, so the world's framebuffer is not remade for every small change.
float quantise(float s) {
    return std::round(s / k_step) * k_step;
}

}  // namespace

DynamicResolution::DynamicResolution(float floor, double period_ms) : m_period_ms(period_ms) {
    set_floor(floor);
}

void DynamicResolution::set_floor(float floor) {
    m_floor = std::clamp(floor, 0.1f, 1.0f);
    m_scale = std::max(m_scale, m_floor);
}

float DynamicResolution::floor_for(Vec2 drawable) {
    if (drawable.y <= 0.0f) {
        return 1.0f;
    }
    return std::clamp(k_min_rows / drawable.y, 0.5f, 1.0f);
}

float DynamicResolution::update(double work_ms) {
    if (!(work_ms >= 0.0)) {
        return m_scale;  // no measure (NaN): keep what we have
    }
    if (work_ms > k_high * m_period_ms) {
        // Drawing time goes with the area, so the side shrinks with the square root.
        const float wanted = m_scale * static_cast<float>(std::sqrt(k_target * m_period_ms / work_ms));
        m_scale = std::max(m_floor, std::min(quantise(wanted), m_scale - k_step));
        m_calm_frames = 0;
    } else if (work_ms < k_low * m_period_ms && m_scale < 1.0f) {
        if (++m_calm_frames >= k_calm_needed) {
            m_calm_frames = 0;
            const float next = std::min(1.0f, m_scale + k_step);
            const double ratio = static_cast<double>(next * next) / static_cast<double>(m_scale * m_scale);
            if (work_ms * ratio < k_target * m_period_ms) {
                m_scale = next;
            }
        }
    } else {
        m_calm_frames = 0;
    }
    m_scale = std::max(m_scale, m_floor);
    return m_scale;
}

}  // namespace pp
