/*
 * Writes the remaining tries to the label once, at start, so a stored "live" of 1 shows as 2.
 */
#include "game/shell/livechance.h"

#include <string>

#include "engine/ui/text.h"
#include "game/shell/gamemanager.h"

namespace pp {

void livechance::start() {
    Time::set_time_scale(1.0f);
    // The reset has to come before the label is written, so that the first level shows 3.
    if (gamemanager::getLevel() == 0) {
        gamemanager::setlive(0);
    }
    GameObject* label = transform().child(0);
    Text* text = label ? label->get_component<Text>() : nullptr;
    if (text) {
        text->text = std::to_string(3 - gamemanager::getlive());
    } else {
        Debug::log_error("livechance on \"" + name() + "\" has no text label on its first child");
    }
}

}  // namespace pp
