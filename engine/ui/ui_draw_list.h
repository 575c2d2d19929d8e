#pragma once

#include <vector>

#include "engine/math/vec.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace pp {

class Engine;

// A filled shape in screen pixels.
struct UiQuad {
    UiRect rect;
    Color color;
    float corner_radius = 0.0f;  // pixels
    bool ellipse = false;
    float outline_width = 0.0f;  // pixels; 0 fills the shape
    FillMethod fill_method = FillMethod::None;
    float fill_amount = 1.0f;
    int fill_origin = 0;
    bool fill_clockwise = true;
};

// A label to lay out and draw; run sizes are in pixels.
struct UiTextBlock {
    UiRect rect;
    std::vector<TextRun> runs;
    TextAlign align = TextAlign::Center;
    TextVerticalAlign vertical_align = TextVerticalAlign::Middle;
    float outline_width = 0.0f;  // pixels
    Color outline_color;
};

struct UiDrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    UiQuad quad;
    int text = -1;  // index into UiDrawList::texts
};

// What the user interface shows this frame, back to front. Built without any GL, so layout and
// looks can be checked headless.
struct UiDrawList {
    std::vector<UiDrawItem> items;
    std::vector<UiTextBlock> texts;
    void clear() {
        items.clear();
        texts.clear();
    }
};

void build_ui_draw_list(const std::vector<UiElement>& elements, const Vec2& screen, UiDrawList& out);

}  // namespace pp
