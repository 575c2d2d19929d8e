#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

// A text label. With `rich` set, the text may carry <color=#rrggbb>, <b> and <size=N> tags.
// Lines wrap at spaces to the element's width; "\n" breaks a line.
class Text : public Component {
  public:
    std::string text;
    int font_size = 48;  // reference units
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlign align = TextAlign::Center;
    TextVerticalAlign vertical_align = TextVerticalAlign::Middle;
    bool bold = false;
    bool rich = false;
    // A dark edge around the glyphs, in reference units, so labels read over the 3D world; 0 is none.
    float outline_width = 0.0f;
    Color outline_color{0.0f, 0.0f, 0.0f, 0.75f};
    // Labels let pointer events through to what lies under them unless this is set.
    bool raycast_target = false;
};

}  // namespace pp
