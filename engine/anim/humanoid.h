#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"

namespace pp::humanoid {

// The joints of a humanoid body, found by name under its Animator's object.
inline constexpr std::string_view k_hips = "rig_hips";
inline constexpr std::string_view k_spine = "rig_spine";
inline constexpr std::string_view k_head = "rig_head";
inline constexpr std::string_view k_arm_l = "rig_arm_l";
inline constexpr std::string_view k_forearm_l = "rig_forearm_l";
inline constexpr std::string_view k_arm_r = "rig_arm_r";
inline constexpr std::string_view k_forearm_r = "rig_forearm_r";
inline constexpr std::string_view k_leg_l = "rig_leg_l";
inline constexpr std::string_view k_shin_l = "rig_shin_l";
inline constexpr std::string_view k_leg_r = "rig_leg_r";
inline constexpr std::string_view k_shin_r = "rig_shin_r";

// The controller every procedural character plays. States played by name: "run", "idle1" …
// "idle5", "kick1" … "kick3", "die1" … "die4", "win", "happy", "fall", "jump", "idle_glass",
// "pistol". States reached through bool parameters (first in this list wins): "Dying",
// "Vectory", "Jump", "Walk", "Run", "Cry", "Idle". "Idle" (standing) is where it starts; the
// "Jump" clip raises the event "JumpEnd" at its end.
ControllerPtr controller();
// Every state's name, in the controller's order.
std::vector<std::string> state_names();
// Every bool parameter's name.
std::vector<std::string> parameter_names();
// A clip by its name ("run", "stand", "idle3", "Jump" …), null if unknown.
AnimationClipPtr clip(std::string_view name);
// Five alternative standing poses: each replaces the "Idle" state's standing clip.
const std::vector<OverridePtr>& standing_overrides();

}  // namespace pp::humanoid
