#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/vec.h"

namespace pp::ad_ui {

// The few user-interface pieces the ad stand-ins draw (the scene builders' helpers sit above
// this layer). Sizes and positions are reference units of the 1080 × 1920 canvas.
GameObject& canvas(Engine& e, const std::string& name, int sort_order);
GameObject& box(GameObject& parent, const std::string& name, Vec2 anchor_min, Vec2 anchor_max, Vec2 size,
                Vec2 anchored, Color color);
void text(GameObject& parent, const std::string& name, const std::string& value, int size, Vec2 anchored,
          Vec2 box_size);
void make_button(GameObject& g, std::function<void()> on_click);

}  // namespace pp::ad_ui
