/*
 * Builds UI objects by layering: element creates a child with its RectTransform, panel and label
 * each add one component to such an element, and button puts a Button on a panel and a label
 * inside it. canvas makes the root the others hang from. The object returned by one call is meant
 * to be the parent of the next.
 */
#include "scenes/ui_builder.h"

#include "engine/ui/canvas.h"

namespace pp::ui_builder {

GameObject& canvas(Engine& e, const std::string& name) {
    GameObject& g = e.create_object(name);
    g.add_component<Canvas>();
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = Vec2{0.0f};
    rt.anchor_max = Vec2{1.0f};
    rt.size_delta = Vec2{0.0f};
    return g;
}

GameObject& element(GameObject& parent, const std::string& name, const Rect& rect) {
    GameObject& g = parent.engine().create_object(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = rect.anchor_min;
    rt.anchor_max = rect.anchor_max;
    rt.pivot = rect.pivot;
    rt.size_delta = rect.size;
    rt.set_anchored_position(rect.anchored);
    return g;
}

GameObject& stretch(GameObject& parent, const std::string& name) {
    // Anchors at the parent's two corners plus a zero size leave no difference from the parent's
    // own size.
    return element(parent, name, Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}, Vec2{0.5f}});
}

GameObject& panel(GameObject& parent, const std::string& name, const Rect& rect, Color color) {
    GameObject& g = element(parent, name, rect);
    g.add_component<Image>().color = color;
    return g;
}

Text& label(GameObject& parent, const std::string& name, const Rect& rect, const std::string& text, int size,
            Color color) {
    GameObject& g = element(parent, name, rect);
    Text& t = g.add_component<Text>();
    t.text = text;
    t.font_size = size;
    t.color = color;
    return t;
}

Button& button(GameObject& parent, const std::string& name, const Rect& rect, const std::string& text,
               std::function<void()> on_click, Color color) {
    GameObject& g = panel(parent, name, rect, color);
    // panel has just added the Image, so the pointer is used without a check.
    g.get_component<Image>()->corner_radius = 28.0f;
    Button& b = g.add_component<Button>();
    b.on_click = std::move(on_click);
    // Only offset and size are given, so the label keeps the centred default anchors and covers
    // the button's full size.
    label(g, name + "_label", Rect{Vec2{0.0f}, rect.size}, text, 56);
    return b;
}

}  // namespace pp::ui_builder
