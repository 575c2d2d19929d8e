/*
 * Computes screen rectangles and scales by walking down from the outermost listed canvases. The
 * canvases are sorted, each one contributes itself with the full window as its rectangle, and the
 * walk then hands every child the rectangle and scale just worked out for its parent. The
 * resulting list is in drawing order, and hit testing reads it backwards. Nothing is cached, so a
 * call reflects the tree as it is at that moment.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace pp {

namespace {

Vec2 lerp2(const Vec2& a, const Vec2& b, const Vec2& t) {
    return a + (b - a) * t;
}

// A canvas below another belongs to the outer one's walk; starting from it as well would lay out
// its elements twice.
bool has_canvas_ancestor(const GameObject& g) {
    for (GameObject* p = g.transform().parent(); p; p = p->transform().parent()) {
        if (p->get_component<Canvas>()) {
            return true;
        }
    }
    return false;
}

void collect(GameObject& g, const UiRect& parent, const Vec2& parent_scale, const Canvas& canvas,
             std::vector<UiElement>& out) {
    // Returning here drops the whole branch, so children of an inactive object are left out too.
    if (!g.active_self() || g.is_destroying()) {
        return;
    }
    const RectTransform* rt = g.get_component<RectTransform>();
    if (!rt) {
        return;
    }
    const ChildLayout l = layout_child(parent, parent_scale, *rt);
    out.push_back(UiElement{&g, rt, &canvas, l.rect, l.scale});
    for (GameObject* child : g.transform().children()) {
        collect(*child, l.rect, l.scale, canvas, out);
    }
}

}  // namespace

// Example on one axis: a parent from 0 to 400 pixels at scale 2 is 200 units wide. With anchors
// and pivot at 0.5, an anchored position of 10 and a size delta of 100, the pivot lies at 110
// units or 220 pixels, and the rectangle runs from 120 to 320.
ChildLayout layout_child(const UiRect& parent, const Vec2& parent_scale, const RectTransform& rt) {
    // Work in the parent's local units, measured from the parent's bottom-left corner.
    const Vec2 safe_scale{parent_scale.x != 0.0f ? parent_scale.x : 1.0f,
                          parent_scale.y != 0.0f ? parent_scale.y : 1.0f};
    // The replacement for a zero scale serves this division alone. The steps below use the real
    // scale, so a child of a parent scaled to zero still collapses to no size on that axis.
    const Vec2 parent_size = parent.size() / safe_scale;
    const Vec2 amin = parent_size * rt.anchor_min;
    const Vec2 amax = parent_size * rt.anchor_max;
    const Vec2 size = (amax - amin) + rt.size_delta;
    const Vec2 pivot_local = lerp2(amin, amax, rt.pivot) + rt.anchored_position();
    const Vec3 s3 = rt.transform().local_scale();
    const Vec2 own{s3.x, s3.y};
    const Vec2 pivot_screen = parent.min + pivot_local * parent_scale;
    const Vec2 scale = parent_scale * own;
    const Vec2 lo = pivot_screen - size * rt.pivot * scale;
    const Vec2 hi = pivot_screen + size * (Vec2{1.0f} - rt.pivot) * scale;
    // A negative size or scale flips the corners; keep min below max.
    ChildLayout out;
    out.rect.min = glm::min(lo, hi);
    out.rect.max = glm::max(lo, hi);
    out.scale = scale;
    return out;
}

std::vector<UiElement> collect_ui_elements(const Engine& engine) {
    return collect_ui_elements(engine, engine.screen_size());
}

std::vector<UiElement> collect_ui_elements(const Engine& engine, const Vec2& screen) {
    std::vector<Canvas*> canvases;
    if (const UiSystem* ui = engine.find_system<UiSystem>()) {
        for (Canvas* c : ui->canvases()) {
            if (!c->game_object().is_destroying() && !has_canvas_ancestor(c->game_object())) {
                canvases.push_back(c);
            }
        }
    }
    // Creation order breaks ties because std::sort does not keep equal elements in their order.
    std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sort_order != b->sort_order ? a->sort_order < b->sort_order : a->creation() < b->creation();
    });
    std::vector<UiElement> out;
    const UiRect screen_rect{Vec2{0.0f}, screen};
    for (Canvas* c : canvases) {
        GameObject& root = c->game_object();
        // At the default reference, a 1080 × 2400 window gives min(1, 1.25) = 1, so children of an
        // unscaled canvas are laid out in 1080 × 2400 units and the spare height is theirs to use.
        const float s = c->scale_factor(screen);
        const Vec3 ls = root.transform().local_scale();
        // The canvas itself covers the window, whatever its own rect transform says.
        out.push_back(
            UiElement{&root, root.get_component<RectTransform>(), c, screen_rect, Vec2{s * ls.x, s * ls.y}});
        const Vec2 scale{s * ls.x, s * ls.y};
        for (GameObject* child : root.transform().children()) {
            collect(*child, screen_rect, scale, *c, out);
        }
    }
    return out;
}

std::optional<UiRect> ui_screen_rect(const Engine& engine, const GameObject& object) {
    // Lays out all canvases to find one object; a caller needing several rectangles does better to
    // collect the elements once.
    for (const UiElement& e : collect_ui_elements(engine)) {
        if (e.object == &object) {
            return e.rect;
        }
    }
    return std::nullopt;
}

}  // namespace pp
