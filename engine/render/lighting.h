#pragma once

#include <limits>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// The scene's sun: shines along its object's forward direction. The first enabled one counts.
class Light : public Component {
  public:
    ~Light() override;

    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.75f;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_registered = false;
};

// The scene's ambient light and fog. The first enabled one counts; without one the defaults
// below apply.
class Environment : public Component {
  public:
    ~Environment() override;

    // Hemispheric ambient: the sky colour lights surfaces facing up, the ground colour those
    // facing down.
    Color ambient_sky{0.50f, 0.53f, 0.60f, 1.0f};
    Color ambient_ground{0.30f, 0.27f, 0.25f, 1.0f};
    bool fog = true;
    Color fog_color{0.56f, 0.80f, 0.96f, 1.0f};
    // Linear fog between these distances from the camera.
    float fog_start = 25.0f;
    float fog_end = 120.0f;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_registered = false;
};

// A soft dark disc on the ground under an object (characters carry one).
class BlobShadow : public Component {
  public:
    ~BlobShadow() override;

    float radius = 0.45f;
    float opacity = 0.45f;
    // Where the ground is; NaN puts the disc at the object's own height (its feet).
    float ground_y = std::numeric_limits<float>::quiet_NaN();

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_registered = false;
};

// Draws a coloured rim around every mesh of its object and the object's children, seen through
// whatever stands in front. Switched on and off by its enabled flag.
class Outline : public Component {
  public:
    ~Outline() override;

    Color color{1.0f, 0.15f, 0.1f, 1.0f};
    // In pixels.
    float width = 4.0f;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_registered = false;
};

}  // namespace pp
