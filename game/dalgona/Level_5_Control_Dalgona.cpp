/*
 * Runs one candy from the first stroke to its result. Each frame, update turns press, hold and
 * release into playing or pausing the needle's path, tests the dangers, and then tests the current
 * check point. A jab, a slip or an overlong stroke leads to show_lose, and the last check point
 * leads to show_win. Each ending clears `active` first, which stops update from carving on or
 * starting a second ending.
 */
#include "game/dalgona/Level_5_Control_Dalgona.h"

#include <algorithm>

#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/dalgona/Level_5_cam.h"
#include "game/dalgona/Level_5_controller.h"
#include "game/dalgona/Level_5_timer.h"
#include "game/dalgona/set_shown.h"
#include "game/shell/SoundManager.h"

namespace pp {

void Level_5_Control_Dalgona::start() {
    // Only records the name; animate_needle skips a name already recorded, so idle isn't played
    // until another animation has run.
    actual_anim = "needle_idle";
}

void Level_5_Control_Dalgona::update() {
    // Jabs wear off whether or not the candy is in play.
    m_jab_load = std::max(0.0f, m_jab_load - k_jab_fade * Time::delta_time());
    if (!active) {
        return;
    }
    const Input& input = game_object().engine().input();
    Level_5_timer* countdown = Level_5_timer::instance.get();
    if (input.mouse_button_down(0)) {
        m_down_at = input.mouse_position();
        // Presses 0.05 s apart bring the load to 1, 1.9, 2.8 and 3.7, so the fourth cracks the
        // candy. At 0.1 s apart the fourth reaches only 3.4, which warns. Presses half a second or
        // more apart never add up.
        m_jab_load += 1.0f;
        if (m_jab_load >= k_jabs) {
            crack("jab");
            return;
        }
        if (countdown) {
            set_shown(countdown->animpanel, true);
        }
        if (dot_path) {
            dot_path->play();
        }
        animate_needle("needle_zigzag_simple");
    }
    if (input.mouse_button_up(0)) {
        if (countdown) {
            set_shown(countdown->animpanel, false);
        }
        if (dot_path) {
            dot_path->pause();
        }
        animate_needle("needle_idle");
        // Lifting the finger clears the stroke time, so `max_time` limits one stroke and not the
        // whole carving.
        timer = 0.0f;
        vibrate_timer_success = 0.0f;
        vibrate_timer_failure = 0.0f;
    }
    // The call on the carving panel names the danger.
    const char* call = m_jab_load >= k_jabs - 1.0f ? "Gently!" : nullptr;
    if (input.mouse_button(0)) {
        // Straight distance from the press point, not the length travelled, so sliding back lowers
        // it. On a screen 1000 high the warning starts beyond 80 and the crack beyond 120.
        const float slide = glm::length(input.mouse_position() - m_down_at);
        const float limit = k_slip * game_object().engine().screen_size().y;
        if (slide > limit) {
            crack("slip");
            return;
        }
        if (slide > limit * (2.0f / 3.0f)) {
            call = "Hold still!";
        }
        check_click_timeout();
        // The call above may have ended the stroke, hence the test of `active`. This call replaces
        // a slide or jab call set earlier in the frame.
        if (active && timer >= max_time - k_warning_seconds) {
            call = "Let go!";
        }
    }
    if (!active) {
        return;
    }
    set_warning(call);
    if (input.mouse_button(0)) {
        animate_needle(call ? "needle_zigzag_timeout" : "needle_zigzag_simple");
    }
    // A candy that broke this frame is not carved on in the same frame: it would win and lose at
    // once.
    check_reached_finish_part();
}

void Level_5_Control_Dalgona::set_warning(const char* call) {
    const bool on = call != nullptr;
    if (Level_5_timer* countdown = Level_5_timer::instance.get()) {
        if (GameObject* panel = countdown->animpanel.get()) {
            for (Text* label : panel->get_components_in_children<Text>()) {
                label->text = on ? call : "Carving...";
            }
        }
    }
    // The text above is rewritten on every call because one danger can follow another while the
    // warning stays on; the tint below needs work only when the warning switches.
    if (on == m_warning) {
        return;
    }
    m_warning = on;
    // The needle glows red while in danger.
    if (GameObject* tip = needle.get()) {
        for (MeshRenderer* look : tip->get_components_in_children<MeshRenderer>()) {
            look->material().set_color("_Color",
                                       on ? Color{1.0f, 0.25f, 0.2f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
    }
}

void Level_5_Control_Dalgona::crack(const char* why) {
    Debug::log(why);
    active = false;
    set_warning(nullptr);
    if (dot_path) {
        dot_path->pause();
    }
    animate_needle("needle_idle");
    Haptics::failure();
    start_coroutine(show_lose());
}

// Starts no losing sequence of its own: the countdown that calls this runs one itself.
void Level_5_Control_Dalgona::time_up() {
    active = false;
    set_warning(nullptr);
    if (dot_path) {
        dot_path->pause();
    }
    animate_needle("needle_idle");
}

void Level_5_Control_Dalgona::animate_needle(const std::string& name) {
    if (name == actual_anim) {
        return;
    }
    if (anim) {
        anim->play(name);
    }
    actual_anim = name;
}

// The limit is tested before the frame's time is added, so a stroke that passes `max_time` breaks
// on the next held frame, and letting go in between saves it.
void Level_5_Control_Dalgona::check_click_timeout() {
    if (timer >= max_time) {
        active = false;
        Debug::log("timeout");
        set_warning(nullptr);
        if (dot_path) {
            dot_path->pause();
        }
        animate_needle("needle_idle");
        start_coroutine(show_lose());
        return;
    }
    timer += Time::delta_time();
    if (timer >= max_time - k_warning_seconds) {
        failure_vibrate();
    } else {
        success_vibrate();
    }
}

void Level_5_Control_Dalgona::success_vibrate() {
    // A pulse comes once the interval has built up, then the count starts over. With an interval
    // of 0 there is a pulse on every call.
    if (vibrate_timer_success >= vibrate_max_times_success) {
        Haptics::success();
        vibrate_timer_success = 0.0f;
    } else {
        vibrate_timer_success += Time::delta_time();
    }
}

void Level_5_Control_Dalgona::failure_vibrate() {
    if (vibrate_timer_failure >= vibrate_max_times_failure) {
        Haptics::failure();
        vibrate_timer_failure = 0.0f;
    } else {
        vibrate_timer_failure += Time::delta_time();
    }
}

// Only the current check point is tested, so segments are carved strictly in list order, at most
// one per call. An unset needle or point, or an empty list, leaves progress where it is.
void Level_5_Control_Dalgona::check_reached_finish_part() {
    const GameObject* tip = needle.get();
    const Ref<GameObject> point = entry(list_dalgona_part_pos, actual_part);
    if (!tip || !point) {
        return;
    }
    if (distance(tip->transform().position(), point->transform().position()) > k_reach) {
        return;
    }
    const int last = static_cast<int>(list_dalgona_part_pos.size()) - 1;
    set_shown(entry(dalgona_parts, actual_part), false);
    set_shown(entry(dalgona_break_parts, actual_part), true);
    // With 10 check points, taking index 9 wins, and `actual_part` stays at 9 instead of running
    // past the list.
    if (actual_part >= last) {
        active = false;
        animate_needle("needle_idle");
        start_coroutine(show_win());
        return;
    }
    ++actual_part;
}

void Level_5_Control_Dalgona::end_countdown() {
    timer_script = find_object_of_type<Level_5_timer>();
    if (Level_5_timer* t = timer_script.get()) {
        // A stopped count can't reach 0 and start its own loss while the result sequence waits.
        t->active = false;
        t->game_object().set_active(false);
    }
}

Routine Level_5_Control_Dalgona::show_lose() {
    Debug::log("you lose");
    end_countdown();
    if (Level_5_cam* cam = find_object_of_type<Level_5_cam>()) {
        cam->lose_move();
    }
    set_shown(dalgona_center, false);
    for (const auto& piece : dalgona_center_break_parts) {
        set_shown(piece, true);
    }
    // The segment being carved breaks too, unless it is the last: with 10 check points, indices 0
    // to 8 are swapped and 9 is left alone.
    if (actual_part < static_cast<int>(list_dalgona_part_pos.size()) - 1) {
        set_shown(entry(dalgona_parts, actual_part), false);
        set_shown(entry(dalgona_break_parts, actual_part), true);
    }
    // Leaves time for the camera move and the broken pieces before the sound and the panel.
    co_await wait_seconds(3.0f);
    SoundManager::play_sound("lose");
    if (Level_5_controller* controller = find_object_of_type<Level_5_controller>()) {
        controller->show_lose_panel();
    }
    if (Level_5_timer* countdown = Level_5_timer::instance.get()) {
        set_shown(countdown->looseobj, true);
    }
}

// The win sound plays at once with the particles, and only the panel waits 3 s; on a loss the
// sound waits as well.
Routine Level_5_Control_Dalgona::show_win() {
    Debug::log("you won");
    end_countdown();
    if (Level_5_cam* cam = find_object_of_type<Level_5_cam>()) {
        cam->win_move();
    }
    if (Level_5_controller* controller = Level_5_controller::Instance.get()) {
        if (controller->particleprefab) {
            instantiate(controller->particleprefab, transform().position(), transform().rotation());
        }
    }
    SoundManager::play_sound("win");
    co_await wait_seconds(3.0f);
    if (Level_5_controller* controller = find_object_of_type<Level_5_controller>()) {
        controller->show_win_panel();
    }
}

}  // namespace pp
