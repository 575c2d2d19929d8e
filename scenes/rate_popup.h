#pragma once

#include "engine/core/engine.h"
#include "game/shell/RatePrompt.h"

namespace pp {

// The rating popup over a level's win panel: five stars, submit and close, the thank-you panel,
// and the win panel's "Rate us" button that opens it. Wires them into `prompt`.
void build_rate_popup(GameObject& canvas, GameObject& winpanel, RatePrompt& prompt);

}  // namespace pp
