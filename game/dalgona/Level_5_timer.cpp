#include "game/dalgona/Level_5_timer.h"

#include "engine/core/number_text.h"
#include "engine/ui/ui_system.h"
#include "game/dalgona/Level_5_cam.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/set_shown.h"
#include "game/shell/SoundManager.h"
#include "game/shell/count_down.h"

namespace pp {

std::string Level_5_timer::count_text(float value) {
    return shortest_text(value);
}

void Level_5_timer::start() {
    control_script = find_object_of_type<Level_5_controller>();
    show_count();
    instance = this;
}

void Level_5_timer::show_count() {
    if (Text* label = text_timer.get()) {
        label->text = count_text(total_time);
    }
}

void Level_5_timer::btn_start_game() {
    active = true;
    // The count runs from the tap, not from the end of the frame that saw it.
    timer += game_object().engine().system<UiSystem>().event_age();
    set_shown(btn_start, false);
    set_shown(guide, false);
    if (Level_5_controller* controller = control_script.get()) {
        if (Level_5_Control_Dalgona* candy = controller->control_dalgona_chosen.get()) {
            candy->active = true;
        }
    }
}

void Level_5_timer::update() {
    if (!active) {
        return;
    }
    if (count_down(timer, max_time, total_time, Time::delta_time())) {
        show_count();
    }
    if (total_time <= 0.0f) {
        total_time = 0.0f;
        show_count();
        active = false;
        // Out of time is the end: no later stroke carves on to a win.
        if (Level_5_controller* controller = control_script.get()) {
            if (Level_5_Control_Dalgona* candy = controller->control_dalgona_chosen.get()) {
                candy->time_up();
            }
        }
        start_coroutine(show_lose_panel());
    }
}

Routine Level_5_timer::show_lose_panel() {
    Debug::log("lose timeout");
    if (Level_5_cam* cam = find_object_of_type<Level_5_cam>()) {
        cam->lose_move();
    }
    co_await wait_seconds(3.5f);
    // A time-out is a loss like a broken candy: it sounds like one.
    SoundManager::play_sound("lose");
    set_shown(lose_panel, true);
    set_shown(InGame_panel, false);
    if (Level_5_controller* controller = control_script.get()) {
        controller->show_lose_panel();
    }
}

}  // namespace pp
