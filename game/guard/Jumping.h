#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

class Rigidbody;

// A ballistic launch: the start velocity and the flight time of the arc that tops out `h` above
// the start and comes down on the target.
struct LaunchData {
    LaunchData(const Vec3& velocity, float time) : initialVelocity(velocity), timeToTarget(time) {}
    const Vec3 initialVelocity;
    const float timeToTarget;
};

// Launches a body onto a target along an arc of a given top height and gravity.
class Jumping : public Component {
  public:
    Ref<Rigidbody> ball;
    Ref<GameObject> target;
    float h = 25.0f;
    float gravity = -18.0f;
    bool debugPath = false;

    LaunchData CalculateLaunchData() const;
    void Launch();
    // The arc as 30 segments for the debug view.
    void DrawPath();

  protected:
    void start() override;
    void update() override;
};

// Segments drawn for a developer's eyes only (nothing of the game draws them): cleared each frame.
class DebugLines : public EngineSystem {
  public:
    struct Segment {
        Vec3 from;
        Vec3 to;
        Color color;
    };
    explicit DebugLines(Engine&) {}
    void frame_update(float) override { m_segments.clear(); }
    int order() const override { return -1000; }
    void draw_line(const Vec3& from, const Vec3& to, const Color& color) {
        m_segments.push_back({from, to, color});
    }
    const std::vector<Segment>& segments() const { return m_segments; }

  private:
    std::vector<Segment> m_segments;
};

}  // namespace pp
