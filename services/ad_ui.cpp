/*
 * Creates the objects an ad is drawn from. canvas() makes the root, box() and text() hang children
 * under a given parent, and make_button() adds a click handler to an object that already exists.
 */
#include "services/ad_ui.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pp::ad_ui {

GameObject& canvas(Engine& e, const std::string& name, int sort_order) {
    GameObject& g = e.create_object(name);
    g.add_component<Canvas>().sort_order = sort_order;
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = Vec2{0.0f};
    rt.anchor_max = Vec2{1.0f};
    rt.size_delta = Vec2{0.0f};
    return g;
}

GameObject& box(GameObject& parent, const std::string& name, Vec2 anchor_min, Vec2 anchor_max, Vec2 size,
                Vec2 anchored, Color color) {
    GameObject& g = parent.engine().create_object(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = anchor_min;
    rt.anchor_max = anchor_max;
    // The size is added to the span between the anchors: equal anchors give a box of exactly
    // `size`, while anchors 0 to 1 with size 0 fill the parent, as the ad body does.
    rt.size_delta = size;
    rt.set_anchored_position(anchored);
    g.add_component<Image>().color = color;
    return g;
}

void text(GameObject& parent, const std::string& name, const std::string& value, int size, Vec2 anchored,
          Vec2 box_size) {
    GameObject& g = parent.engine().create_object(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    // The anchors keep the component's defaults; callers choose only the size and position.
    rt.size_delta = box_size;
    rt.set_anchored_position(anchored);
    Text& t = g.add_component<Text>();
    t.text = value;
    t.font_size = size;
}

void make_button(GameObject& g, std::function<void()> on_click) {
    g.add_component<Button>().on_click = std::move(on_click);
}

}  // namespace pp::ad_ui
