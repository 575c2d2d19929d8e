#pragma once

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"

namespace pp {

class Level_3_Arrow;

// The tug of war: slides its own object (the rope assembly with both teams) along world z, toward
// the player's side while `can_pull` holds and toward the opponents' side otherwise, and decides the
// contest once, at a rope limit, when a team is down to fewer than 7 members, or when the shell's
// countdown runs out (the team the rope has moved toward wins; an even rope loses).
class Level_3_Conroller : public Component {
  public:
    using Team = std::vector<Ref<GameObject>>;

    float rope_back_speed = 0.0f;     // toward -z while the player pulls
    float rope_forward_speed = 0.0f;  // toward +z otherwise
    float max_dist_rope_player = 0.0f;
    float max_dist_rope_enemy = 0.0f;
    Ref<GameObject> looseobj;
    bool can_pull = false;
    bool game_run = false;
    // How long before the end of its frame the start was pressed: the contest's first frame
    // plays that much longer, so it runs from the press.
    float head_start = 0.0f;
    // Taps after the start inside its frame, as how long before that frame's end each came.
    std::vector<float> early_taps;
    Team players;
    Team enemies;
    Ref<Animator> knife;
    Ref<GameObject> panel_arrow;
    Ref<GameObject> panel_win;
    Ref<GameObject> panel_lose;
    Ref<GameObject> rope;
    std::vector<Ref<ParticleSystem>> confetti;

    // Moves the rope over `seconds` of the contest, of which the player's team pulled for
    // `pulling`, and decides the contest at a rope limit. The arrow calls it as it plays the
    // contest; without an arrow the controller moves the rope each frame by `can_pull`.
    void pull(float pulling, float seconds);

    // Called by the dead zone after a drop.
    void check_win();
    void check_lose();

  protected:
    void update() override;

  private:
    // Ends the contest once: `won` for the player's team.
    void decide(bool won);
    // `lst` is the losing team: `&players` or `&enemies`.
    Routine shoot(Team* lst);
    Routine wait_win();
    Routine wait_lose();
    Ref<Level_3_Arrow> m_arrow;  // the arrow that plays the contest, once shown
};

}  // namespace pp
