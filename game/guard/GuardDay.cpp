/*
 * Holds the outcome of a day and shows it once. Hits go through count_hit, which changes the loser
 * count or fails the day; the managers call end_day in each frame after that, and its latch lets a
 * single ShowMenu through.
 */
#include "game/guard/GuardDay.h"

#include <string>

#include "engine/storage/settings.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace pp {

int GuardDay::stored_day() {
    return Settings::get_int_in("Day", 0, k_last_day);
}

void GuardDay::start() {
    if (Text* t = Day.get()) {
        const int round = stored_day() + 1;
        if (day_of_three <= 0) {
            t->text = "Day " + std::to_string(round);
        } else {
            // Day 2 with a stored count of 0 reads "Day 2 of 3"; with a stored count of 4, "round
            // 5" is added.
            t->text = "Day " + std::to_string(day_of_three) + " of 3";
            if (round > 1) {
                t->text += " \u00b7 round " + std::to_string(round);
            }
        }
    }
}

float GuardDay::tap_lead() const {
    Engine& e = game_object().engine();
    // At time 10.005 with an event 0.015 s old the tap was at 9.99; a last step at 10.00 gives a
    // lead of 0.01. The clocks stay double until subtracted, so a long session doesn't blur the
    // small difference.
    const double tap = e.time() - static_cast<double>(e.system<UiSystem>().event_age());
    const double last_step = static_cast<double>(e.fixed_step_count()) * Engine::fixed_delta_time();
    return static_cast<float>(last_step - tap);
}

void GuardDay::count_hit(bool loser) {
    if (over()) {
        return;
    }
    if (loser) {
        --LosersCount;
    } else {
        Failed = true;
        Debug::log("Failed");
    }
}

void GuardDay::end_day() {
    if (!m_ending) {
        m_ending = true;
        start_coroutine(ShowMenu());
    }
}

Routine GuardDay::ShowMenu() {
    co_await wait_seconds(1.5f);
    // Failed is tested first, so it wins should both flags be up.
    if (GameObject* panel = (Failed ? FailedMenu : SuccesMenu).get()) {
        panel->set_active(true);
    }
}

void show_one_body(const std::vector<Ref<GameObject>>& bodies) {
    for (const Ref<GameObject>& body : bodies) {
        if (GameObject* g = body.get()) {
            g->set_active(false);
        }
    }
    if (!bodies.empty()) {
        // If the drawn slot is unset, no body is shown.
        if (GameObject* g =
                bodies[static_cast<std::size_t>(Random::range(0, static_cast<int>(bodies.size())))].get()) {
            g->set_active(true);
        }
    }
}

}  // namespace pp
