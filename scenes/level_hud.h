#pragma once

#include <string>

#include "engine/core/engine.h"
#include "game/shell/UiManager.h"
#include "scenes/ui_builder.h"

namespace pp {

// How a level is started from its start panel.
enum class LevelStart {
    RedLight,       // the tutorial's "Okay" and the start panel's "btnstart"
    KickFight,      // "btnstart2"
    CountdownOnly,  // "btnstartlvl5"
    OwnPanel,       // the level brings its own start button (named in `start_button`)
    FirstTap,       // the level starts at the first tap (a full-screen "tap_to_start" while not built)
    PlayerTap,      // the level's own player starts at the first tap and hides the panel: a hint only
};

// The height, in reference units from the screen's bottom, kept free for the bottom banner ad
// (the full-width anchored banner is 162 units tall) and a margin. The gameplay panel begins above
// it, so a level's joystick or buttons at the panel's bottom can never be under the ad.
inline constexpr float k_controls_bottom = 200.0f;

struct LevelHudOptions {
    int level_index = 0;
    std::string title;
    float t = 65.0f;  // the countdown's starting value
    // The start panel's title, in reference units over the screen's middle: lower where the player
    // stands in the upper half at the start.
    float title_y = 420.0f;
    LevelStart start = LevelStart::CountdownOnly;
    // OwnPanel: the name of the start button a level placeholder offers until the level has its own;
    // empty once the level has its own.
    std::string start_button = "btn_start";
};

// The shell objects of a level scene, for the level's own builder to add to.
struct LevelHud {
    UiManager* ui = nullptr;
    GameObject* canvas = nullptr;
    GameObject* startpanel = nullptr;
    GameObject* gameplaypanel = nullptr;
    GameObject* winpanel = nullptr;
    GameObject* losepanel = nullptr;
};

// Builds a level's sound manager (it gives way to the boot scene's), its UiManager and its canvas: the level
// label, the tries label ("livechance"), the start panel with the start button of `options.start`, the
// gameplay panel with the countdown
// ("timershow"; on the red-light level also "txtpr", the gauge "red", "green" and
// "redlightobj"), the win panel with "nextlvl", the lose panel with "btn_retry", and "wineffet".
LevelHud build_level_hud(Engine& e, const LevelHudOptions& options);

// A level's instructions on a dark card, so they read over any scene. `rect` is the card's; the
// label (named `name`) fills it with a margin.
Text& instruction_card(GameObject& parent, const std::string& name, const ui_builder::Rect& rect,
                       const std::string& text, int size);

// The level's own line about the player (named "looseobj" or as given), shown with the lose panel
// over its reason. Hidden until the level shows it.
GameObject& loss_banner(const LevelHud& hud, const std::string& text, const std::string& name = "looseobj");

}  // namespace pp
