/*
 * Takes characters out of the crowd on timers. PickOne loops until the crowd is empty, and each
 * round may start a PickWinner that waits on its own, so several can be pending while the loop
 * goes on. Both draw from the same children, and a picked one leaves at once.
 */
#include "game/guard/PickLosers.h"

#include "engine/render/lighting.h"
#include "game/guard/Character_Gameplay_3.h"
#include "game/guard/GameManager_3.h"

namespace pp {

void PickLosers::start() {
    WinnersCount = Random::range(4, 7);
    gameManager = find_object_of_type<GameManager_3>();
}

// Null only for an empty crowd; both callers test the child count first and use the result
// unchecked.
GameObject* PickLosers::pick() const {
    const int n = transform().child_count();
    return n > 0 ? transform().child(Random::range(0, n)) : nullptr;
}

// The child count is also what ends PickOne's loop and what GameManager_3 tests for the win.
void PickLosers::leave_crowd(Character_Gameplay_3& c) {
    // At once, not at the contestant's next frame: a pick due before then, which comes in the same
    // frame at a low frame rate, would find it still in the crowd.
    if (GameManager_3* gm = gameManager.get()) {
        c.transform().set_parent(&gm->game_object());
    }
}

Routine PickLosers::PickOne() {
    // head_start must be set before the routine starts, as it is read once, here.
    co_await wait_seconds(Random::range(4.0f, 6.0f) - head_start);
    while (transform().child_count() > 0) {
        if (auto* c = pick()->get_component<Character_Gameplay_3>()) {
            c->Loser = true;
            if (Outline* o = c->outLine.get()) {
                o->set_enabled(true);
            }
            leave_crowd(*c);
        }
        if (GameManager_3* gm = gameManager.get()) {
            ++gm->LosersCount;
            if (Random::range(0, 2) == 0) {
                gm->start_coroutine(PickWinner());
            }
        }
        co_await wait_seconds(Random::range(7.0f, 11.0f));
    }
}

Routine PickLosers::PickWinner() {
    co_await wait_seconds(Random::range(14.0f, 20.0f));
    // Tested after the wait, since the loser picks may have emptied the crowd in those 14 to 20 s.
    if (CountIndex > WinnersCount || transform().child_count() == 0) {
        co_return;
    }
    if (auto* c = pick()->get_component<Character_Gameplay_3>()) {
        c->Winner = true;
        if (Outline* o = c->outLine_2.get()) {
            o->set_enabled(true);
        }
        leave_crowd(*c);
    }
    ++CountIndex;
}

}  // namespace pp
