#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

enum class ParticleShape {
    Cube,
    // A thin tumbling card (confetti).
    Flake,
    // A small three-sided pyramid (glass, stone).
    Shard,
};

struct ParticleSettings {
    // Particles thrown out at once by play().
    int burst_count = 30;
    // Particles per second while the emission lasts (0: bursts only).
    float rate = 0.0f;
    // Seconds the rate emission lasts; with `looping` it starts over.
    float duration = 1.0f;
    bool looping = false;
    bool play_on_awake = true;

    float lifetime_min = 0.6f;
    float lifetime_max = 1.2f;
    float speed_min = 2.0f;
    float speed_max = 5.0f;
    // Main direction in the effect object's own axes, and the cone's half angle in degrees
    // (180 throws in every direction).
    Vec3 direction{0.0f, 1.0f, 0.0f};
    float spread = 60.0f;
    // Start points are spread in a ball of this radius.
    float start_radius = 0.05f;
    // Multiplies the world's downward 9.81.
    float gravity = 1.0f;
    // Velocity × 1 / (1 + drag × dt) each step.
    float drag = 0.0f;
    float size_min = 0.05f;
    float size_max = 0.12f;
    // Size at the end of life relative to the start.
    float end_size = 1.0f;
    // Tumbling, degrees per second at most.
    float spin = 360.0f;
    ParticleShape shape = ParticleShape::Cube;
    // Each particle takes one of these at random.
    std::vector<Color> colors{Color{1.0f, 1.0f, 1.0f, 1.0f}};
    bool transparent = false;
    float emission = 0.0f;

    static ParticleSettings blood();
    static ParticleSettings confetti();
    static ParticleSettings glass_shards();
    static ParticleSettings hit_sparks();
};

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Vec3 spin_axis{0.0f, 1.0f, 0.0f};
    float angle = 0.0f;
    float spin = 0.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    Color color{};
};

// Particle bursts in world space: they stay where they were thrown when the effect's object
// moves on. Plays its child effects along with it.
class ParticleSystem : public Component {
  public:
    ~ParticleSystem() override;

    ParticleSettings settings;

    // Throws a burst (and starts the rate emission), here and in the child effects.
    void play();
    // Stops emitting; with `clear` the particles in flight vanish too.
    void stop(bool clear = false);
    // Emitting, or particles still in flight.
    bool is_playing() const;
    std::size_t particle_count() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    void emit(int count);
    // Advances by `dt` seconds (the render system calls it with the scaled frame time).
    void simulate(float dt);

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    void play_self();
    float random01();

    std::vector<Particle> m_particles;
    bool m_emitting = false;
    bool m_play_pending = false;
    float m_emit_time = 0.0f;
    float m_emit_debt = 0.0f;
    std::uint64_t m_rng = 0;
    bool m_registered = false;
};

// A line through a few points (the laser): drawn as a glowing bar of `width` between each pair.
class LineRenderer : public Component {
  public:
    ~LineRenderer() override;

    float width = 0.05f;
    Color color{1.0f, 0.1f, 0.1f, 1.0f};
    // 1 glows in its own colour; 0 is lit like any surface.
    float emission = 1.0f;
    // Points in world space, or in the object's own axes when off.
    bool use_world_space = true;

    int position_count() const { return static_cast<int>(m_points.size()); }
    void set_position_count(int count);
    // An index outside [0, position_count) is ignored.
    void set_position(int index, const Vec3& position);
    Vec3 get_position(int index) const;
    // The points in world space.
    std::vector<Vec3> world_points() const;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    std::vector<Vec3> m_points{Vec3{0.0f}, Vec3{0.0f, 0.0f, 1.0f}};
    bool m_registered = false;
};

}  // namespace pp
