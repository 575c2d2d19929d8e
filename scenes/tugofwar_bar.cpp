#include "scenes/tugofwar_bar.h"

#include <cmath>
#include <string>

#include "engine/render/signal_palette.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

using ui_builder::Rect;

// Bar units: the arrow runs over the bar's 500 units, the zone's centre stays far enough inside
// that neither end of the bar is ever in the zone (resting or hammering the screen never pulls).
constexpr float k_half_bar = 250.0f;
constexpr float k_zone_half_width = 50.0f;
constexpr float k_stop_range = 170.0f;
constexpr float k_min_stop_jump = 90.0f;
constexpr int k_stops = 6;
// The bar is drawn 1.8 times its own units wide.
constexpr float k_bar_scale = 1.8f;

Rect at(float x, float y, float w, float h) {
    return Rect{Vec2{x, y}, Vec2{w, h}};
}

// Each stop lands well away from the one before, so that every switch asks the player to move.
float next_stop(float previous) {
    float x = previous;
    for (int tries = 0; tries < 32 && std::abs(x - previous) < k_min_stop_jump; ++tries) {
        x = Random::range(-k_stop_range, k_stop_range);
    }
    return x;
}

}  // namespace

TugOfWarBar build_tugofwar_bar(GameObject& canvas) {
    using namespace ui_builder;
    GameObject& root =
        element(canvas, "panel_arrow",
                Rect{Vec2{0.0f, 330.0f}, Vec2{1000.0f, 420.0f}, Vec2{0.5f, 0.0f}, Vec2{0.5f, 0.0f}});
    GameObject& bar = element(root, "bar", at(0.0f, -20.0f, 2.0f * k_half_bar, 90.0f));
    bar.transform().set_local_scale(Vec3{k_bar_scale, k_bar_scale, 1.0f});

    // The backgrounds carry the call to the player: pull while inside, tap while outside.
    GameObject& red = panel(bar, "red_bg", at(0.0f, 0.0f, 2.0f * k_half_bar + 30.0f, 90.0f),
                            signal_colour(bar.engine(), Color{0.85f, 0.12f, 0.18f, 1.0f}, Signal::Stop));
    red.get_component<Image>()->corner_radius = 20.0f;
    Text& call =
        label(red, "red_label", at(0.0f, 85.0f, 400.0f, 60.0f), "TAP!", 46, Color{1.0f, 0.85f, 0.85f, 1.0f});
    call.outline_width = 3.0f;
    GameObject& white = panel(bar, "white_bg", at(0.0f, 0.0f, 2.0f * k_half_bar + 30.0f, 90.0f),
                              Color{0.97f, 0.97f, 0.97f, 1.0f});
    white.get_component<Image>()->corner_radius = 20.0f;
    label(white, "white_label", at(0.0f, 85.0f, 400.0f, 60.0f), "PULL!", 46,
          signal_colour(bar.engine(), Color{0.7f, 1.0f, 0.7f, 1.0f}, Signal::Go))
        .outline_width = 3.0f;
    white.set_active(false);

    GameObject& track =
        panel(bar, "track", at(0.0f, 0.0f, 2.0f * k_half_bar, 44.0f), Color{0.1f, 0.1f, 0.14f, 1.0f});
    track.get_component<Image>()->corner_radius = 10.0f;
    GameObject& fill =
        panel(bar, "filled_bg", at(0.0f, 0.0f, 2.0f * k_half_bar, 44.0f), Color{0.9f, 0.3f, 0.3f, 1.0f});
    Image& fill_image = *fill.get_component<Image>();
    fill_image.fill_method = FillMethod::Horizontal;
    fill_image.set_fill_amount(0.0f);
    GameObject& start = element(bar, "pos_min_arrow", at(-k_half_bar, 0.0f, 4.0f, 4.0f));

    // The zone is drawn as wide as it counts.
    GameObject& zone =
        panel(bar, "target", at(0.0f, 0.0f, 2.0f * k_zone_half_width, 70.0f), Color{0.2f, 0.95f, 0.4f, 1.0f});
    Image& zone_image = *zone.get_component<Image>();
    zone_image.outline_width = 7.0f;
    zone_image.corner_radius = 8.0f;

    GameObject& pointer = element(bar, "arrow", at(-k_half_bar, 0.0f, 12.0f, 12.0f));
    panel(pointer, "arrow_stem", at(0.0f, 0.0f, 8.0f, 80.0f), Color{1.0f, 0.85f, 0.1f, 1.0f});
    GameObject& head =
        panel(pointer, "arrow_head", at(0.0f, 50.0f, 30.0f, 30.0f), Color{1.0f, 0.85f, 0.1f, 1.0f});
    head.get_component<Image>()->ellipse = true;
    Level_3_Arrow* arrow = &pointer.add_component<Level_3_Arrow>();

    arrow->arrow_back_speed = 120.0f;
    // Two taps never jump the zone; three a second hold the arrow where it is.
    arrow->arrow_forward_speed = 40.0f;
    arrow->min_dist_arrow = -k_half_bar;
    arrow->max_dist_arrow = k_half_bar;
    arrow->dist_between_arrows = k_zone_half_width;
    arrow->pos_min_arrow = start;
    arrow->filled_bg = fill_image;
    arrow->target = zone;
    arrow->clrs = {Color{0.9f, 0.3f, 0.3f, 1.0f}, Color{0.2f, 0.8f, 0.35f, 1.0f}};
    arrow->red_bg = *red.get_component<Image>();
    arrow->white_bg = *white.get_component<Image>();
    arrow->red_label = call;
    // The zone moves slower than the arrow climbs or sinks, so a player a quarter second late
    // still catches it.
    arrow->max_time = 3.0f;
    arrow->speed_target = 100.0f;
    arrow->actual_pos = 0;
    arrow->timer = 0.0f;
    arrow->can_move = true;
    float x = 0.0f;
    for (int k = 0; k < k_stops; ++k) {
        x = k == 0 ? Random::range(-k_stop_range, k_stop_range) : next_stop(x);
        arrow->list_target_positions.push_back(
            element(bar, "stop" + std::to_string(k), at(x, 0.0f, 2.0f, 2.0f)));
    }
    zone.transform().set_local_position(
        Vec3{arrow->list_target_positions[0]->transform().local_position().x, 0.0f, 0.0f});
    root.set_active(false);
    return TugOfWarBar{&root, arrow};
}

}  // namespace pp
