/*
 * Supplies marbles to throw and ends the level when it is lost. A marble's script clears insmarble
 * at the end of its turn, and the next update() creates a successor; a raised lose flag, from the
 * last marble or the timer, starts dieplayer() a single time.
 */
#include "game/marbles/lvl5marbleinstant.h"

#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

void lvl5marbleinstant::start() {
    if (!insmarble) {
        next_marble();
    }
}

void lvl5marbleinstant::next_marble() {
    // i still counts the earlier marbles here, so the first marble, with i at 0, hides icon 0 and
    // then makes i 1.
    if (i >= 0 && i < static_cast<int>(mrbimg.size())) {
        if (GameObject* icon = mrbimg[static_cast<std::size_t>(i)].get()) {
            icon->set_active(false);
        }
    }
    ++i;
    insmarble = true;
    if (mrbl) {
        instantiate(mrbl, transform().position(), quat_identity);
    }
}

void lvl5marbleinstant::update() {
    if (!insmarble && i <= k_marbles - 1) {
        next_marble();
    }
    if (lose && !onetime) {
        onetime = true;
        start_coroutine(dieplayer());
    }
    UiManager* ui = find_object_of_type<UiManager>();
    if (ui && ui->t <= 0.0f && !win) {
        // The check above picks this up in the next frame.
        lose = true;
    }
}

Routine lvl5marbleinstant::dieplayer() {
    if (UiManager* ui = find_object_of_type<UiManager>()) {
        ui->startcount = false;
    }
    co_await wait_seconds(5.0f);
    SoundManager::play_sound("lose");
    if (UiManager* ui = find_object_of_type<UiManager>(); ui && ui->losepanel) {
        ui->losepanel->set_active(true);
    }
}

}  // namespace pp
