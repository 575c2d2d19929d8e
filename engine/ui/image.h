#pragma once

#include <algorithm>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A coloured rectangle, optionally partly filled. The fill fraction is always held in [0, 1].
class Image : public Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    FillMethod fill_method = FillMethod::None;
    // Rounded corners in reference units; 0 draws a plain rectangle.
    float corner_radius = 0.0f;
    // Draws an ellipse inside the rectangle instead.
    bool ellipse = false;

    float fill_amount() const { return m_fill; }
    void set_fill_amount(float f) { m_fill = std::clamp(f, 0.0f, 1.0f); }

  private:
    float m_fill = 1.0f;
};

}  // namespace pp
