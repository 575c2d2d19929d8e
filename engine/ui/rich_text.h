#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

struct TextStyle {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool bold = false;
    int size = 48;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A stretch of text in one style.
struct TextRun {
    std::string text;
    TextStyle style;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into runs. Tags: <color=#rrggbb>, <color=#rrggbbaa>, <color=NAME> (red, green,
// blue, white, black, yellow, orange, cyan, magenta, grey), <b>, <size=N>, each closed by its
// </...> tag; they nest. A tag that is not one of these, or a closing tag that does not match the
// innermost open one, is shown as plain text; a tag left open lasts to the end. Neighbouring runs
// of the same style are merged.
std::vector<TextRun> parse_rich_text(std::string_view text, const TextStyle& base);

// Parses "#rrggbb", "#rrggbbaa" or a colour name.
std::optional<Color> parse_color(std::string_view text);

}  // namespace pp
