#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

// The root of a user-interface tree, scaled from the 1080 × 1920 reference to the window.
// Canvases draw in creation order; a higher sort order draws on top.
class Canvas : public Component {
  public:
    int sort_order = 0;
    // The design size in reference units; the canvas scales uniformly so that all of it fits the
    // window, and the longer side of a window of another shape gets more reference units.
    Vec2 reference_resolution{1080.0f, 1920.0f};

    // Screen pixels per reference unit for a window of `screen` pixels.
    float scale_factor(const Vec2& screen) const;
    // Counts up as canvases are made, so the ones of equal sort order keep their creation order.
    std::uint64_t creation() const { return m_creation; }

    ~Canvas() override;

  protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    std::uint64_t m_creation = 0;
    bool m_registered = false;
};

}  // namespace pp
