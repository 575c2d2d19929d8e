/*
 * Simulates short-lived particles on the CPU and holds the points of line effects. Enabling a
 * particle system registers it for rendering and marks a burst as pending; the next simulate()
 * throws that burst, then adds rate-based particles, moves the live ones and drops the expired.
 * Both play() and the rate emission create particles through emit(), which reads the settings and
 * the object's pose at that moment, so later changes affect only new particles' starting values.
 * Gravity and drag are read at each step instead. Line renderers share the registration pattern
 * but have no simulation.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/render_system.h"

namespace pp {

namespace {
constexpr float k_deg = 3.14159265358979323846f / 180.0f;
std::uint64_t g_seed_counter = 0x9E3779B97F4A7C15ull;
}  // namespace

// Fields a preset leaves alone keep the struct's defaults; with rate at 0, each preset is a single
// burst.
ParticleSettings ParticleSettings::blood() {
    ParticleSettings s;
    s.burst_count = 40;
    s.lifetime_min = 0.7f;
    s.lifetime_max = 1.3f;
    s.speed_min = 1.2f;
    s.speed_max = 3.8f;
    // Need not be unit length: emit() normalizes it after checking that it isn't near zero.
    s.direction = {0.0f, 1.0f, -0.3f};
    s.spread = 65.0f;
    s.gravity = 1.0f;
    s.size_min = 0.05f;
    s.size_max = 0.13f;
    s.end_size = 0.6f;
    s.colors = {{0.72f, 0.02f, 0.04f, 1.0f}, {0.55f, 0.0f, 0.02f, 1.0f}, {0.85f, 0.08f, 0.08f, 1.0f}};
    return s;
}

ParticleSettings ParticleSettings::confetti() {
    ParticleSettings s;
    s.burst_count = 140;
    s.lifetime_min = 2.5f;
    s.lifetime_max = 4.0f;
    s.speed_min = 4.0f;
    s.speed_max = 9.0f;
    s.spread = 35.0f;
    s.start_radius = 0.3f;
    s.gravity = 0.3f;
    // Falling speed settles where drag cancels gravity: 9.81 × 0.3 / 1.6, about 1.8 units per
    // second.
    s.drag = 1.6f;
    s.size_min = 0.08f;
    s.size_max = 0.14f;
    s.spin = 720.0f;
    s.shape = ParticleShape::Flake;
    s.colors = {{1.0f, 0.2f, 0.35f, 1.0f}, {1.0f, 0.85f, 0.1f, 1.0f}, {0.2f, 0.8f, 0.3f, 1.0f},
                {0.2f, 0.55f, 1.0f, 1.0f}, {0.85f, 0.3f, 1.0f, 1.0f}, {1.0f, 0.55f, 0.1f, 1.0f}};
    s.emission = 0.35f;
    return s;
}

ParticleSettings ParticleSettings::glass_shards() {
    ParticleSettings s;
    s.burst_count = 36;
    s.lifetime_min = 1.2f;
    s.lifetime_max = 1.8f;
    s.speed_min = 1.0f;
    s.speed_max = 3.5f;
    s.direction = {0.0f, -1.0f, 0.0f};
    // Wider than a half sphere: cos 110° is about -0.34, so some shards start slightly upward
    // although the axis points down.
    s.spread = 110.0f;
    s.start_radius = 0.4f;
    s.gravity = 1.0f;
    s.size_min = 0.08f;
    s.size_max = 0.22f;
    s.spin = 540.0f;
    s.shape = ParticleShape::Shard;
    s.colors = {{0.75f, 0.92f, 1.0f, 0.55f}, {0.9f, 0.98f, 1.0f, 0.45f}};
    s.transparent = true;
    s.emission = 0.2f;
    return s;
}

ParticleSettings ParticleSettings::hit_sparks() {
    ParticleSettings s;
    s.burst_count = 26;
    s.lifetime_min = 0.2f;
    s.lifetime_max = 0.45f;
    s.speed_min = 3.0f;
    s.speed_max = 7.0f;
    s.spread = 180.0f;
    s.gravity = 0.2f;
    s.size_min = 0.03f;
    s.size_max = 0.07f;
    s.end_size = 0.2f;
    s.colors = {{1.0f, 0.95f, 0.5f, 1.0f}, {1.0f, 0.6f, 0.15f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    s.emission = 1.0f;
    return s;
}

ParticleSystem::~ParticleSystem() {
    detail::render_unregister(*this, m_registered);
}

void ParticleSystem::on_enable() {
    // Zero means not seeded yet, so re-enabling continues the old sequence. The `| 1` below keeps
    // the state nonzero, because xorshift would stay at zero forever.
    if (m_rng == 0) {
        // Each effect draws from its own sequence: visual noise never shifts the game's draws.
        g_seed_counter = g_seed_counter * 6364136223846793005ull + 1442695040888963407ull;
        m_rng = g_seed_counter | 1ull;
    }
    detail::render_register(*this, m_registered);
    // Thrown at the next particle update, once the builder has set the settings and the pose.
    m_play_pending = settings.play_on_awake;
}

void ParticleSystem::on_disable() {
    detail::render_unregister(*this, m_registered);
    m_particles.clear();
    m_emitting = false;
    m_play_pending = false;
}

float ParticleSystem::random01() {
    // xorshift64*
    m_rng ^= m_rng >> 12;
    m_rng ^= m_rng << 25;
    m_rng ^= m_rng >> 27;
    const std::uint64_t r = m_rng * 2685821657736338717ull;
    // The shift keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1)
    // and never rounds up to 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::play() {
    play_self();
    for (ParticleSystem* child : game_object().get_components_in_children<ParticleSystem>()) {
        // The search result can include this system, which has already played; without the check
        // its burst would be doubled.
        if (child != this) {
            child->play_self();
        }
    }
}

void ParticleSystem::play_self() {
    if (!is_active_and_enabled()) {
        return;
    }
    // Cancels a burst still waiting from on_enable(), so calling play() before the first update
    // doesn't throw two.
    m_play_pending = false;
    emit(settings.burst_count);
    m_emitting = settings.rate > 0.0f;
    m_emit_time = 0.0f;
    m_emit_debt = 0.0f;
}

void ParticleSystem::stop(bool clear) {
    m_emitting = false;
    if (clear) {
        m_particles.clear();
    }
    for (ParticleSystem* child : game_object().get_components_in_children<ParticleSystem>()) {
        if (child != this) {
            child->m_emitting = false;
            if (clear) {
                child->m_particles.clear();
            }
        }
    }
}

bool ParticleSystem::is_playing() const {
    // The pending flag counts, so an effect that was just enabled reports playing before its first
    // particles exist.
    return m_play_pending || m_emitting || !m_particles.empty();
}

void ParticleSystem::emit(int count) {
    if (count <= 0) {
        return;
    }
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    const Vec3 axis = glm::length(settings.direction) > 1e-6f ? glm::normalize(settings.direction) : vec3::up;
    // Turns local +z, the cone's axis below, onto the throw direction. Near vertical, up would be
    // almost parallel to that direction and define no sideways axis, so forward serves as the
    // hint; the default upward direction takes this branch.
    const Quat to_axis =
        quat_look_rotation(rot * axis, std::abs((rot * axis).y) > 0.99f ? vec3::forward : vec3::up);
    const float cos_max = std::cos(std::clamp(settings.spread, 0.0f, 180.0f) * k_deg);
    m_particles.reserve(m_particles.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // A direction inside the cone, evenly over its cap.
        const float z = 1.0f - random01() * (1.0f - cos_max);
        const float phi = random01() * 2.0f * 3.14159265f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vec3 local_dir{r * std::cos(phi), r * std::sin(phi), z};
        const Vec3 dir = to_axis * local_dir;
        const float speed = settings.speed_min + (settings.speed_max - settings.speed_min) * random01();
        const Vec3 jitter{random01() - 0.5f, random01() - 0.5f, random01() - 0.5f};
        p.position = origin + jitter * (2.0f * settings.start_radius);
        p.velocity = dir * speed;
        const Vec3 ax{random01() - 0.5f, random01() - 0.5f, random01() - 0.5f};
        p.spin_axis = glm::length(ax) > 1e-4f ? glm::normalize(ax) : vec3::up;
        p.angle = random01() * 360.0f;
        // Signed, so particles tumble both ways: a setting of 720 gives -720 to 720 degrees per
        // second.
        p.spin = (random01() * 2.0f - 1.0f) * settings.spin;
        p.lifetime = settings.lifetime_min + (settings.lifetime_max - settings.lifetime_min) * random01();
        p.size = settings.size_min + (settings.size_max - settings.size_min) * random01();
        if (!settings.colors.empty()) {
            const auto k =
                std::min(settings.colors.size() - 1,
                         static_cast<std::size_t>(random01() * static_cast<float>(settings.colors.size())));
            p.color = settings.colors[k];
        }
        m_particles.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (m_play_pending) {
        m_play_pending = false;
        // Checked again because the setting may have been switched off since on_enable() set the
        // flag.
        if (settings.play_on_awake) {
            play_self();
        }
    }
    // A pending burst is still thrown at zero dt, but nothing ages, moves or emits by rate.
    if (dt <= 0.0f) {
        return;
    }
    if (m_emitting) {
        m_emit_time += dt;
        m_emit_debt += settings.rate * dt;
        // Whole particles are emitted and the fraction carries over, keeping the rate independent
        // of frame length. At rate 30 and dt 0.016 the debt grows 0.48, 0.96, 1.44: the third step
        // emits one and keeps 0.44.
        const int n = static_cast<int>(m_emit_debt);
        if (n > 0) {
            emit(n);
            m_emit_debt -= static_cast<float>(n);
        }
        if (m_emit_time >= settings.duration) {
            if (settings.looping) {
                m_emit_time = 0.0f;
            } else {
                m_emitting = false;
            }
        }
    }
    if (m_particles.empty()) {
        return;
    }
    // With drag at or above zero this stays within (0, 1], so even a long step can't reverse the
    // velocity.
    const float damping = 1.0f / (1.0f + settings.drag * dt);
    const Vec3 g{0.0f, -9.81f * settings.gravity, 0.0f};
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * damping;
        // Uses the velocity just updated, so gravity and drag already count in this step's move.
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());
}

// --- LineRenderer --------------------------------------------------------------------------------

LineRenderer::~LineRenderer() {
    detail::render_unregister(*this, m_registered);
}
void LineRenderer::on_enable() {
    detail::render_register(*this, m_registered);
}
void LineRenderer::on_disable() {
    detail::render_unregister(*this, m_registered);
}

void LineRenderer::set_position_count(int count) {
    // Shrinking drops points from the end; the remaining ones keep their positions.
    m_points.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::set_position(int index, const Vec3& position) {
    if (index >= 0 && index < position_count()) {
        m_points[static_cast<std::size_t>(index)] = position;
    }
}

Vec3 LineRenderer::get_position(int index) const {
    if (index >= 0 && index < position_count()) {
        return m_points[static_cast<std::size_t>(index)];
    }
    // An invalid index looks the same as a point at the origin, so callers should check the count
    // if that matters.
    return vec3::zero;
}

std::vector<Vec3> LineRenderer::world_points() const {
    if (use_world_space) {
        return m_points;
    }
    std::vector<Vec3> out;
    out.reserve(m_points.size());
    for (const Vec3& p : m_points) {
        // Converted on each call from the current transform, so local points follow the object as
        // it moves.
        out.push_back(transform().transform_point(p));
    }
    return out;
}

}  // namespace pp
