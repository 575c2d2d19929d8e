#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

class Animator;
class AudioSource;
class Outline;
class ParticleSystem;
class Camera;
class GuardDay;
class SceneManagment;
class SniperScope;
class Text;
class TouchArea;

namespace guard_scene {

// The layer of the characters' shootable colliders.
inline constexpr int k_character_layer = 8;

// The canvas of a guard day: the drag area under everything, the scope overlay, the labels and
// the start, success and failure panels.
struct Hud {
    GameObject* canvas = nullptr;
    TouchArea* touch = nullptr;
    GameObject* scope = nullptr;
    Text* day = nullptr;
    GameObject* remaining_window = nullptr;
    Text* losers_total = nullptr;
    Text* remaining_losers = nullptr;
    GameObject* start_panel = nullptr;
    Text* start_title = nullptr;
    GameObject* back_from_start = nullptr;
    GameObject* success_menu = nullptr;
    GameObject* failed_menu = nullptr;
};

// Hands a day's manager its label and panels, names the day (1 to 3) on the label and the start
// panel and, with `tally`, adds the count of losers left and, with `waiting_text`, the line shown
// while the day waits for the guard to shoot them.
void wire_day(GuardDay& day, const Hud& hud, int day_of_three, bool tally,
              const std::string& waiting_text = {});

// `how_to` is the start panel's one line for a first-time guard; `on_start` runs at its tap.
Hud build_hud(Engine& e, const std::string& how_to, std::function<void()> on_start);

// The day's scene switcher and the buttons of its panels that call it.
SceneManagment& build_switcher(Engine& e, const Hud& hud, const std::string& target_scene, bool third_day);

// The rig a guard looks through: camera, rifle and the scope behind `scope`, aimed from
// `position` at `look_at`. Returns the rig's object; its camera is `camera_out`.
GameObject& build_rig(Engine& e, const Vec3& position, const Vec3& look_at, Camera*& camera_out);

// Wires the shared fields of a day's scope.
void wire_scope(SniperScope& scope, const Hud& hud, Camera& camera, GameObject& rifle);

// An audio source on its own object playing a clip of the shell's sound table.
AudioSource& sound(Engine& e, const std::string& name, const std::string& clip_name, float volume);

// A contestant the guard can shoot: a box collider on the character layer, two bodies of which the
// day shows one, an outline (off), and the hit effect at its chest.
struct Shootable {
    std::vector<Ref<GameObject>> bodies;
    Animator* animator = nullptr;
    Outline* outline = nullptr;
    ParticleSystem* hit_effect = nullptr;
};
// With `cool_clothes`, nobody wears red, orange, yellow or gold (nor has golden hair), so the red
// and gold outlines that pick losers and winners cannot be taken for clothes.
Shootable build_shootable(Engine& e, GameObject& g, int look_index, bool cool_clothes = false);

// Sky, light and the walled sand field from z_near to z_far, `half_width` to each side.
void build_field(Engine& e, float z_near, float z_far, float half_width);

}  // namespace guard_scene

}  // namespace pp
