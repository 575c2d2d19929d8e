#include "game/dalgona/Level_5_timer.h"

#include "engine/core/number_text.h"
#include "game/dalgona/Level_5_cam.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/set_shown.h"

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
    if (timer >= max_time) {
        total_time -= 1.0f;
        show_count();
        timer = 0.0f;
    } else {
        timer += Time::delta_time();
    }
    if (total_time <= 0.0f) {
        total_time = 0.0f;
        show_count();
        active = false;
        start_coroutine(show_lose_panel());
    }
}

Routine Level_5_timer::show_lose_panel() {
    Debug::log("lose timeout");
    if (Level_5_cam* cam = find_object_of_type<Level_5_cam>()) {
        cam->lose_move();
    }
    co_await wait_seconds(3.5f);
    set_shown(lose_panel, true);
    set_shown(InGame_panel, false);
    if (Level_5_controller* controller = control_script.get()) {
        controller->show_lose_panel();
    }
}

}  // namespace pp
