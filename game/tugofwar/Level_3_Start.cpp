#include "game/tugofwar/Level_3_Start.h"

#include "engine/ui/ui_system.h"
#include "game/shell/UiManager.h"

namespace pp {

void Level_3_Start::start() {
    control_script = find_object_of_type<Level_3_Conroller>();
}

void Level_3_Start::btn_start() {
    if (Level_3_Conroller* ctl = control_script.get()) {
        ctl->game_run = true;
        // The contest runs from the press, and taps made after it in the same frame count.
        Engine& engine = game_object().engine();
        ctl->head_start = engine.system<UiSystem>().event_age();
        ctl->early_taps.clear();
        for (const float age : engine.input().mouse_button_press_ages(0)) {
            if (age < ctl->head_start) {
                ctl->early_taps.push_back(age);
            }
        }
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
