#include "game/guard/GameManager_3.h"

#include "engine/ui/ui_system.h"
#include "game/guard/PickLosers.h"

namespace pp {

void GameManager_3::TapToStart() {
    GameStart = true;
    if (PickLosers* picker = pickLosers.get()) {
        // The picks count from the tap, not from the end of the frame that saw it.
        picker->head_start = game_object().engine().system<UiSystem>().event_age();
        start_coroutine(picker->PickOne());
    }
}

void GameManager_3::update() {
    const PickLosers* picker = pickLosers.get();
    if (picker && picker->transform().child_count() == 0 && !Failed && LosersCount == 0) {
        Succes = true;
    }
    if (over()) {
        end_day();
    }
}

}  // namespace pp
