#pragma once

#include <optional>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

class Engine;
class GameObject;
class RectTransform;
class Canvas;

// A rectangle in screen pixels, origin at the bottom left.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Edges count as inside on the low side only, so neighbouring rectangles never both take a point.
    bool contains(const Vec2& p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// One laid-out element of a canvas, in drawing order.
struct UiElement {
    GameObject* object = nullptr;
    const RectTransform* rect_transform = nullptr;
    const Canvas* canvas = nullptr;
    UiRect rect;
    // Screen pixels per local unit on each axis (the canvas scale times the objects' scales).
    Vec2 scale{1.0f};
};

// Lays out a rect transform inside a parent rectangle: the anchors pick a region of the parent,
// the size is that region's size plus the size delta, and the pivot sits at the anchored position
// from the anchors' reference point. `parent_scale` converts local units to pixels.
struct ChildLayout {
    UiRect rect;
    Vec2 scale{1.0f};
};
ChildLayout layout_child(const UiRect& parent, const Vec2& parent_scale, const RectTransform& rt);

// Every active element of every active canvas, in drawing order: canvases by sort order (then
// creation order), each tree depth first with parents before children and later siblings on top.
// Objects without a rect transform end their branch. Works headless from engine.screen_size().
std::vector<UiElement> collect_ui_elements(const Engine& engine);
std::vector<UiElement> collect_ui_elements(const Engine& engine, const Vec2& screen);

// The screen rectangle of one object of a canvas, or nothing if it is not laid out (inactive or
// outside any canvas).
std::optional<UiRect> ui_screen_rect(const Engine& engine, const GameObject& object);

}  // namespace pp
