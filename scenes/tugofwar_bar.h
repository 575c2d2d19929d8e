#pragma once

#include "engine/core/engine.h"
#include "game/tugofwar/Level_3_Arrow.h"

namespace pp {

struct TugOfWarBar {
    GameObject* panel = nullptr;
    Level_3_Arrow* arrow = nullptr;
};

// The timing-arrow panel at the bottom of the screen: the bar with its fill, the two backgrounds,
// the target zone with its stops and the arrow. Hidden until the start button shows it.
TugOfWarBar build_tugofwar_bar(GameObject& canvas);

}  // namespace pp
