#pragma once

#include "engine/math/vec.h"

namespace pp {

// Chooses the scale the 3D world is drawn at from how long frames take, so that a frame fits its
// period on a slow rasteriser. The interface is always drawn at the full size on top. The scale
// drops at once when a frame runs close to the period and climbs back in small steps after a
// calm half second, and only when the larger picture is expected to fit.
class DynamicResolution {
  public:
    // `floor` is the smallest scale allowed; `period` the frame period in milliseconds.
    DynamicResolution(float floor, double period_ms);

    // Takes the time the last frame took to make (waiting for its turn left out) and returns the
    // scale for the next one.
    float update(double work_ms);
    float scale() const { return m_scale; }
    float floor() const { return m_floor; }
    void set_floor(float floor);

    // The smallest scale that still looks right on a drawable of this size: never fewer than
    // 720 rows of world and never less than half the screen's.
    static float floor_for(Vec2 drawable);

  private:
    float m_floor;
    double m_period_ms;
    float m_scale = 1.0f;
    int m_calm_frames = 0;
};

}  // namespace pp
