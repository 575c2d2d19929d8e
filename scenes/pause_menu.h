#pragma once

#include "engine/core/engine.h"
#include "scenes/ui_builder.h"

namespace pp {

// Puts the pause button (`btn_pause`) at `button_rect` on a level's HUD canvas and builds the
// pause menu over everything but the ads: "pausepanel" with "pause_resume", "pause_sound",
// "pause_volume" (a bar to tap or drag) with "pause_volume_down" and "pause_volume_up",
// "pause_haptics", "pause_colours" and "pause_leave", which asks in "pause_leave_confirm"
// ("pause_leave_yes" leaves, "pause_leave_no" stays).
void build_pause_menu(Engine& e, GameObject& hud_canvas, const ui_builder::Rect& button_rect);

// The pause button's place on the shell's level HUD: the top right corner, under the countdown.
ui_builder::Rect pause_button_rect();

}  // namespace pp
