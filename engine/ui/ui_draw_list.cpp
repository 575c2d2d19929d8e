/*
 * Turns laid-out elements into a flat list of shapes and text blocks measured in pixels. The order
 * of the elements is kept, and within one object the image comes first, then the joystick, then
 * the text, so a label lies on its own background. Rectangles arrive in pixels already, while
 * radii, outlines and font sizes are scaled here from reference units. Text blocks sit in a vector
 * of their own, and draw items refer to them by index.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/joystick.h"
#include "engine/ui/button.h"

namespace pp {

namespace {

Color tint(const Color& c, const Color& t) {
    return Color{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

bool visible(const UiRect& r, const Vec2& screen) {
    return r.max.x > 0.0f && r.max.y > 0.0f && r.min.x < screen.x && r.min.y < screen.y &&
           r.size().x > 0.0f && r.size().y > 0.0f;
}

// The smaller axis scale keeps corners and borders even under uneven scaling, and the absolute
// value allows for mirrored elements: 10 units at scale (2, -0.5) become 5 pixels.
float px(float reference_units, const Vec2& scale) {
    return reference_units * std::min(std::abs(scale.x), std::abs(scale.y));
}

void add_image(const UiElement& e, const Image& img, UiDrawList& out) {
    Color c = img.color;
    if (const Button* b = e.object->get_component<Button>(); b && b->enabled()) {
        // Not being interactable takes precedence over the pressed look. A disabled button
        // component leaves the image's own colour.
        if (!b->interactable) {
            c = tint(c, b->disabled_tint);
        } else if (b->pressed_look()) {
            c = tint(c, b->pressed_tint);
        }
    }
    // Tested after tinting, since a tint can bring the alpha down to zero.
    if (c.a <= 0.0f || (img.fill_method != FillMethod::None && img.fill_amount() <= 0.0f)) {
        return;
    }
    UiDrawItem item;
    item.quad.rect = e.rect;
    item.quad.color = c;
    item.quad.corner_radius = px(img.corner_radius, e.scale);
    item.quad.ellipse = img.ellipse;
    item.quad.outline_width = px(img.outline_width, e.scale);
    item.quad.fill_method = img.fill_method;
    item.quad.fill_amount = img.fill_amount();
    item.quad.fill_origin = img.fill_origin;
    item.quad.fill_clockwise = img.fill_clockwise;
    out.items.push_back(item);
}

void add_joystick(const UiElement& e, const Joystick& j, UiDrawList& out) {
    const Vec2 c = e.rect.center();
    const float d = std::min(e.rect.size().x, e.rect.size().y);
    auto circle = [&](Vec2 centre, float diameter, Color color) {
        if (color.a <= 0.0f || diameter <= 0.0f) {
            return;
        }
        UiDrawItem item;
        item.quad.rect = UiRect{centre - Vec2{diameter * 0.5f}, centre + Vec2{diameter * 0.5f}};
        item.quad.color = color;
        item.quad.ellipse = true;
        out.items.push_back(item);
    };
    // The base goes in before the knob, so the knob is drawn on top.
    circle(c, d, j.base_color);
    const Vec2 v = j.value();
    // With d = 200, a handle range of 0.5 and a value of (1, 0), the knob's centre lies 50 pixels
    // to the right.
    circle(c + v * (0.5f * d * j.handle_range), d * j.knob_size, j.knob_color);
}

void add_text(const UiElement& e, const Text& t, UiDrawList& out) {
    if (t.text.empty() || t.color.a <= 0.0f) {
        return;
    }
    const float k = std::min(std::abs(e.scale.x), std::abs(e.scale.y));
    TextStyle base{t.color, t.bold, t.font_size};
    UiTextBlock block;
    block.rect = e.rect;
    if (t.rich) {
        block.runs = parse_rich_text(t.text, base);
    } else {
        block.runs.push_back(TextRun{t.text, base});
    }
    for (TextRun& r : block.runs) {
        // Scaled after parsing, so sizes from tags and the label's own size are treated alike. At
        // k = 0.5 a size of 48 becomes 24; the floor of 1 keeps tiny text from rounding to zero.
        r.style.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(r.style.size) * k)));
    }
    block.align = t.align;
    block.vertical_align = t.vertical_align;
    block.outline_width = t.outline_width * k;
    block.outline_color = t.outline_color;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Text;
    // The index is read before the push, so it names the block about to be added.
    item.text = static_cast<int>(out.texts.size());
    out.texts.push_back(std::move(block));
    out.items.push_back(item);
}

}  // namespace

void build_ui_draw_list(const std::vector<UiElement>& elements, const Vec2& screen, UiDrawList& out) {
    out.clear();
    for (const UiElement& e : elements) {
        if (!visible(e.rect, screen)) {
            // Text may spill out of a small box; only shapes are culled by their rectangle.
            if (const Text* t = e.object->get_component<Text>(); !t || !t->enabled()) {
                continue;
            }
        }
        if (const Image* img = e.object->get_component<Image>(); img && img->enabled()) {
            add_image(e, *img, out);
        }
        if (const Joystick* j = e.object->get_component<Joystick>(); j && j->enabled()) {
            add_joystick(e, *j, out);
        }
        if (const Text* t = e.object->get_component<Text>(); t && t->enabled()) {
            add_text(e, *t, out);
        }
    }
}

}  // namespace pp
