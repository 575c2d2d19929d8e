#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pp::ui_builder {

// Small helpers for building user-interface trees in scene builders. Positions and sizes are in
// reference units of the 1080 × 1920 canvas; anchors and pivot default to the centre.
struct Rect {
    Vec2 anchored{0.0f};
    Vec2 size{100.0f};
    Vec2 anchor_min{0.5f};
    Vec2 anchor_max{0.5f};
    Vec2 pivot{0.5f};
};

GameObject& canvas(Engine& e, const std::string& name);
GameObject& element(GameObject& parent, const std::string& name, const Rect& rect);
// A full-size element stretched over its parent.
GameObject& stretch(GameObject& parent, const std::string& name);
GameObject& panel(GameObject& parent, const std::string& name, const Rect& rect, Color color);
Text& label(GameObject& parent, const std::string& name, const Rect& rect, const std::string& text, int size,
            Color color = Color{1, 1, 1, 1});
Button& button(GameObject& parent, const std::string& name, const Rect& rect, const std::string& text,
               std::function<void()> on_click, Color color = Color{0.95f, 0.2f, 0.45f, 1});

}  // namespace pp::ui_builder
