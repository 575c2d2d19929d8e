#include "game/redlight/enemCtr.h"

#include <algorithm>
#include <utility>

#include "engine/ui/image.h"
#include "game/redlight/PlayerController.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {
// The highest yaw that still reads back as itself, well clear of the wrap to 0.
constexpr float k_last_yaw = 359.5f;
// Where the doll faces the field, and where it has turned back to the wall.
constexpr float k_turned_yaw = 181.0f;
constexpr float k_turned_back_yaw = 349.0f;

Image* gauge(UiManager& ui) {
    return ui.red ? ui.red->get_component<Image>() : nullptr;
}
}  // namespace

void enemCtr::start() {
    Time::set_time_scale(1.0f);
    pc = find_object_of_type<PlayerController>();
    timestage = mytimer;
}

float enemCtr::yaw() const {
    return transform().euler_angles().y;
}

void enemCtr::set_yaw(float y) {
    transform().set_euler_angles(Vec3{0.0f, y, 0.0f});
}

void enemCtr::update() {
    if (!pc || !pc->GmRun) {
        return;
    }
    UiManager* ui = find_object_of_type<UiManager>();
    // The first green phase runs from the start tap.
    const float dt = Time::delta_time() + std::exchange(head_start, 0.0f);

    // Green start.
    if (!firsttime) {
        if (i <= 4) {
            ++i;
        }
        firsttime = true;
        if (SoundManager::instance) {
            SoundManager::instance->sPlay("enem", a);
        }
        if (a < 2.0f) {
            a = static_cast<float>(i) * 0.2f + 1.0f;
        }
    }
    // Green countdown: the gauge fills over the phase.
    if (mytimer >= 0.0f && !endcount) {
        if (Image* g = ui ? gauge(*ui) : nullptr) {
            g->set_fill_amount(g->fill_amount() + (1.0f / timestage) * dt);
        }
        mytimer -= dt;
    }
    // Turning around.
    if (mytimer < 0.0f && !startturn) {
        endcount = true;
        const float y = yaw();
        if (y > k_turned_yaw || y == 0.0f) {
            // Stops at the same yaw at any frame rate, so the turn back takes as long.
            set_yaw(std::max((y == 0.0f ? 360.0f : y) - dt * (static_cast<float>(i) * 75.0f), k_turned_yaw));
        }
        if (!animcor) {
            // Red was due when the count ran out, part of a frame ago.
            start_coroutine(singagain(-mytimer));
        }
    }
    // Turning back. A step past 360 would read back near 0 and send the doll round another lap:
    // an overshoot stops the turn just short of a full turn instead.
    float green_late = 0.0f;
    if (yaw() < 350.0f && startturn) {
        const float rate = static_cast<float>(i) * 75.0f;
        const float from = yaw();
        const float step = dt + std::exchange(m_turn_late, 0.0f);
        set_yaw(std::min(from + step * rate, k_last_yaw));
        // The green phase was due when the turn passed its end, maybe well inside this frame.
        green_late = std::max(step - std::max(k_turned_back_yaw - from, 0.0f) / rate, 0.0f);
    }
    // A new green phase.
    if (yaw() >= k_turned_back_yaw && startturn) {
        firsttime = false;
        endcount = false;
        startturn = false;
        animcor = false;
        timestage = 4.7f / a;
        // The song starts with the next frame, whose time counts down from this one's.
        mytimer = timestage - green_late;
        if (ui) {
            if (ui->green)
                ui->green->set_active(true);
            if (ui->redlightobj)
                ui->redlightobj->set_active(false);
            if (Image* g = gauge(*ui))
                g->set_fill_amount(0.0f);
        }
    }
}

bool enemCtr::sees_movement() const {
    return animcor && Time::time() - m_red_since >= static_cast<double>(reaction_time) - 1e-6;
}

Routine enemCtr::singagain(float late) {
    animcor = true;
    m_red_since = Time::time() - static_cast<double>(late);
    if (UiManager* ui = find_object_of_type<UiManager>(); ui && ui->redlightobj) {
        ui->redlightobj->set_active(true);
    }
    SoundManager::play_sound("red");
    co_await wait_seconds(std::max(1.5f - late, 0.0f));
    SoundManager::play_sound("search");
    co_await wait_seconds(3.0f);
    // The turn back starts with the next frame, whose time counts from this one's.
    m_turn_late = std::max(static_cast<float>(Time::time() - (m_red_since + 4.5)), 0.0f);
    startturn = true;
}

}  // namespace pp
