#pragma once

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"
#include "game/shell/RatePrompt.h"

namespace pp {

// The dalgona level's box choice and result panels: the first tap that hits a box chooses it.
// It also carries the level's rating prompt.
class Level_5_controller : public RatePrompt {
  public:
    inline static Ref<Level_5_controller> Instance;

    bool active = false;
    Ref<Camera> cam;
    LayerMask box_layer = LayerMask::none();
    Ref<Level_5_Control_Dalgona> control_dalgona_chosen;
    Ref<GameObject> win_panel;
    Ref<GameObject> lose_panel;
    Prefab particleprefab;

    void start_game();
    void show_win_panel();
    void show_lose_panel();

  protected:
    void start() override;
    void update() override;
    void show_rate_win_panel() override { show_win_panel(); }
    bool submit_plays_win() const override { return true; }

  private:
    void choose_box();
};

}  // namespace pp
