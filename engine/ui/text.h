#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

enum class TextAlign { Left, Center, Right };

// A text label. With `rich` set, the text may carry <color=#rrggbb>, <b> and <size=N> tags.
class Text : public Component {
  public:
    std::string text;
    int font_size = 48;  // reference units
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool rich = false;
};

}  // namespace pp
