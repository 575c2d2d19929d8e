#include "game/glassbridge/Level_4_Ui.h"

#include "engine/ui/ui_system.h"
#include "game/glassbridge/Level_4_Controller.h"
#include "game/glassbridge/Level_4_Timer.h"

namespace pp {

void Level_4_Ui::start() {
    control_script = find_object_of_type<Level_4_Controller>();
}

void Level_4_Ui::btn_start() {
    if (Level_4_Controller* controller = control_script.get()) {
        controller->game_run = true;
        controller->start_game = true;
    }
    if (GameObject* g = panel_InGame.get()) {
        g->set_active(true);
    }
    if (GameObject* g = panel_start.get()) {
        g->set_active(false);
    }
    if (Level_4_Timer* countdown = timer_script.get()) {
        countdown->active = true;
        // The count runs from the tap, not from the end of the frame that saw it.
        countdown->timer += game_object().engine().system<UiSystem>().event_age();
    }
}

}  // namespace pp
