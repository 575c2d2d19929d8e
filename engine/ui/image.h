#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A coloured rectangle, optionally partly filled. The fill fraction is always held in [0, 1].
class Image : public Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    FillMethod fill_method = FillMethod::None;
    // Where the fill grows from: 0 the left (horizontal), the bottom (vertical) or the top
    // (radial); 1 the right, the top or the bottom.
    int fill_origin = 0;
    // Radial fills sweep clockwise from their origin unless this is cleared.
    bool fill_clockwise = true;
    // Rounded corners in reference units; 0 draws a plain rectangle.
    float corner_radius = 0.0f;
    // Draws an ellipse inside the rectangle instead.
    bool ellipse = false;
    // Draws only a border of this width in reference units; 0 fills the shape.
    float outline_width = 0.0f;
    // Takes pointer events (and so hides what lies under it from them).
    bool raycast_target = true;

    float fill_amount() const { return m_fill; }
    // Not a number counts as empty, so a broken computation can never show a full bar.
    void set_fill_amount(float f) { m_fill = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

  private:
    float m_fill = 1.0f;
};

}  // namespace pp
