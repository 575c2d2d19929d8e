/*
 * Works out the throw that carries a body over a peak of height h onto the target, and applies it
 * as a start velocity. Launch and the debug path share the same calculation, so the drawn arc
 * matches the flight.
 */
#include "game/guard/Jumping.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace pp {

void Jumping::start() {
    if (Rigidbody* b = ball.get()) {
        // Keeps the body from falling before Launch turns gravity back on.
        b->set_use_gravity(false);
    }
}

void Jumping::update() {
    if (target) {
        DrawPath();
    }
}

LaunchData Jumping::CalculateLaunchData() const {
    const Vec3 b = ball ? ball->transform().position() : transform().position();
    // With no target the body goes straight up and comes back to its start.
    const Vec3 t = target ? target->transform().position() : b;
    const float g = gravity;
    const float dy = t.y - b.y;
    const Vec3 d{t.x - b.x, 0.0f, t.z - b.z};
    // Time up to the peak plus time down to the target. With h 25, gravity -18 and a level target,
    // each part is about 1.67 s and the upward speed is 30. Gravity must be negative and h no
    // lower than the target's rise, or a root goes negative.
    const float time = std::sqrt(-2.0f * h / g) + std::sqrt(2.0f * (dy - h) / g);
    const float up = std::sqrt(-2.0f * g * h);
    const float sign = g >= 0.0f ? 1.0f : -1.0f;
    return LaunchData(d / time + Vec3{0.0f, up, 0.0f} * -sign, time);
}

void Jumping::Launch() {
    // This sets gravity for the physics world, not just for this body.
    Physics::set_gravity(Vec3{0.0f, gravity, 0.0f});
    Rigidbody* b = ball.get();
    if (!b) {
        return;
    }
    b->set_use_gravity(true);
    b->set_velocity(CalculateLaunchData().initialVelocity);
}

void Jumping::DrawPath() {
    const LaunchData data = CalculateLaunchData();
    const Vec3 start = ball ? ball->transform().position() : transform().position();
    DebugLines& lines = game_object().engine().system<DebugLines>();
    Vec3 previous = start;
    for (int i = 1; i <= 30; ++i) {
        const float s = static_cast<float>(i) / 30.0f * data.timeToTarget;
        const Vec3 p = start + data.initialVelocity * s + Vec3{0.0f, gravity, 0.0f} * (s * s / 2.0f);
        lines.draw_line(previous, p, Color{0.0f, 1.0f, 0.0f, 1.0f});
        previous = p;
    }
}

}  // namespace pp
