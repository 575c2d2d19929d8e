#pragma once

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"

namespace pp {

class Level_4_Glass;
class Level_4_cam;

// The glass bridge on the player character: draws the safe panel of every pair and shows the
// path once, offers one pair at a time, jumps onto the tapped panel, and ends in a fall or at the
// finish with the whole bridge shattering behind the player.
class Level_4_Controller : public Component {
  public:
    // Step order: entries 2k and 2k + 1 are the two panels of step k.
    std::vector<Ref<Level_4_Glass>> list_glasses;
    LayerMask glass_layer = LayerMask::none();
    LayerMask finish_layer = LayerMask::none();
    std::vector<Ref<MeshRenderer>> list_true_glasses;
    // 0 plain glass, 1 the panels that can be chosen, 2 the preview's highlight.
    std::vector<MaterialPtr> mats;
    float tm = 0.0f;
    Ref<Camera> cam;
    int actual_step = 0;
    bool game_run = false;
    bool active_finish = false;
    bool show_start = false;
    bool start_game = false;
    float power_jump = 0.0f;
    float duration = 0.0f;
    float fall_power = 0.0f;
    Ref<GameObject> looseobj;
    Vec3 mypos{0.0f};
    Ref<Animator> anim;
    Ref<GameObject> finish_pos;
    Ref<GameObject> my_cam;
    Ref<GameObject> cam_pos_1;
    Ref<GameObject> cam_pos_finish;
    Ease ease = Ease::Linear;
    Ref<GameObject> Level_4_start_panel;
    Ref<GameObject> win_panel;
    Ref<GameObject> InGame_Panel;
    Ref<GameObject> lose_panel;
    Ref<ParticleSystem> confetti;

    void get_next_step();
    void choose_glass();
    void jumping(Vec3 vec, bool bl, Ref<Level_4_Glass> glass_sc);
    void on_player_fall(Ref<Level_4_Glass> glass_sc);
    void on_final();
    void cam_to_player_pos();
    void on_success();
    void break_all_glasses_finish();
    void break_all_glasses_and_player_fall_timeOut();

    Rigidbody* body() const { return rb.get(); }

  protected:
    void start() override;
    void update() override;

  private:
    Routine manage_glasses(float seconds);
    Routine win_panel_wait();
    Routine lose_panel_wait();
    void set_material(Level_4_Glass& glass, int index);
    void make_all_plain();
    void drop_player();
    void jump_to(const Vec3& end, std::function<void()> landed);

    Ref<Rigidbody> rb;
    // A jump is under way: taps wait for its landing.
    bool m_in_air = false;
    Sequence sequence;
    Ref<Level_4_cam> cam_follow;
};

}  // namespace pp
