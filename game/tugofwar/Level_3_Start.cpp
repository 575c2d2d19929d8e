#include "game/tugofwar/Level_3_Start.h"

#include "game/shell/UiManager.h"

namespace pp {

void Level_3_Start::start() {
    control_script = find_object_of_type<Level_3_Conroller>();
}

void Level_3_Start::btn_start() {
    if (Level_3_Conroller* ctl = control_script.get()) {
        ctl->game_run = true;
    }
    if (GameObject* g = panel_arrow.get()) {
        g->set_active(true);
    }
    if (GameObject* g = panel_start.get()) {
        g->set_active(false);
    }
    // The shell's countdown bounds the contest.
    if (UiManager* ui = UiManager::instance.get()) {
        ui->btnstartlvl5();
    }
}

}  // namespace pp
