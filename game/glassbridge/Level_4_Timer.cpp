/*
 * Counts down while `active` is set and turns reaching zero into a loss. The controller breaks the
 * bridge first, and 3.5 s later the lose panel replaces the in-game one. Whoever ends the run
 * earlier must clear `active`.
 */
#include "game/glassbridge/Level_4_Timer.h"

#include <string>

#include "engine/core/number_text.h"

#include "game/glassbridge/Level_4_Controller.h"
#include "game/shell/SoundManager.h"
#include "game/shell/count_down.h"

namespace pp {

namespace {

// The shortest decimal text: a whole count shows without a point.
std::string shortest(float value) {
    return shortest_text(value);
}

}  // namespace

void Level_4_Timer::start() {
    control_script = find_object_of_type<Level_4_Controller>();
    show_time();
}

void Level_4_Timer::show_time() {
    if (Text* label = text_timer.get()) {
        label->text = shortest(total_time);
    }
}

void Level_4_Timer::update() {
    if (!active) {
        return;
    }
    if (count_down(timer, max_time, total_time, Time::delta_time())) {
        show_time();
    }
    // Also true on the first active frame if the count starts at zero. The clamp keeps a count
    // that stepped past zero from showing as negative.
    if (total_time <= 0.0f) {
        total_time = 0.0f;
        show_time();
        // Cleared before the routine starts, so the next frame can't start another.
        active = false;
        start_coroutine(show_lose_panel());
    }
}

Routine Level_4_Timer::show_lose_panel() {
    Debug::log("lose timer");
    if (Level_4_Controller* controller = control_script.get()) {
        controller->break_all_glasses_and_player_fall_timeOut();
    }
    co_await wait_seconds(3.5f);
    // A time-out is a loss like a fall: it sounds like one.
    SoundManager::play_sound("lose");
    if (GameObject* g = lose_panel.get()) {
        g->set_active(true);
    }
    if (GameObject* g = InGame_panel.get()) {
        g->set_active(false);
    }
}

}  // namespace pp
