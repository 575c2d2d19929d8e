#include "game/guard/GuardDay.h"

#include <string>

#include "engine/storage/settings.h"
#include "engine/ui/text.h"

namespace pp {

int GuardDay::stored_day() {
    return Settings::get_int_in("Day", 0, k_last_day);
}

void GuardDay::start() {
    if (Text* t = Day.get()) {
        t->text = "Day " + std::to_string(stored_day() + 1);
    }
}

void GuardDay::count_hit(bool loser) {
    if (loser) {
        --LosersCount;
    } else {
        Failed = true;
        Debug::log("Failed");
    }
}

Routine GuardDay::ShowMenu() {
    co_await wait_seconds(1.5f);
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
        if (GameObject* g =
                bodies[static_cast<std::size_t>(Random::range(0, static_cast<int>(bodies.size())))].get()) {
            g->set_active(true);
        }
    }
}

}  // namespace pp
