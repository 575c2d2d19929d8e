/*
 * Refreshes the loser tally from the day in each frame; without a day it reads 0 and stays hidden,
 * and the waiting notice needs both play and a standing loser.
 */
#include "game/guard/LosersLeft.h"

#include "engine/ui/text.h"
#include "game/guard/GuardDay.h"

namespace pp {

void LosersLeft::update() {
    const GuardDay* d = day.get();
    const bool playing = d && d->GameStart && !d->over();
    const int left = d ? d->LosersCount : 0;
    if (GameObject* b = box.get()) {
        b->set_active(playing);
    }
    if (Text* t = count.get()) {
        t->text = "Losers left: " + std::to_string(left);
    }
    if (GameObject* w = waiting.get()) {
        w->set_active(playing && left > 0);
    }
}

}  // namespace pp
