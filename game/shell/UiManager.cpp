#include "game/shell/UiManager.h"

#include "game/kickfight/lvl2playerctr.h"
#include "game/redlight/PlayerController.h"
#include "game/redlight/enemCtr.h"

#include <cmath>
#include <string>

#include "engine/storage/settings.h"
#include "engine/ui/ui_system.h"
#include "game/ads/Admob.h"
#include "game/shell/SoundManager.h"
#include "game/shell/gamemanager.h"

namespace pp {

namespace {

void set_active(const Ref<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) {
        g->set_active(active);
    }
}

// The run's playing time before this scene, in milliseconds.
constexpr const char* k_run_time_key = "pp.run.ms";

// A run lasts less than a day; anything else stored there is not a run's time.
int stored_run_ms() {
    return Settings::get_int_in(k_run_time_key, 0, 24 * 60 * 60 * 1000);
}

std::string minutes_and_seconds(float seconds) {
    const int whole = static_cast<int>(std::max(0.0f, seconds));
    const int s = whole % 60;
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// Scene changes only ask for an interstitial; the load goes ahead underneath it.
void request_interstitial() {
    if (Admob* admob = Admob::instance.get()) {
        admob->Show_InterstitialAd1();
    }
}

}  // namespace

void UiManager::awake() {
    if (!instance) {
        instance = this;
    }
}

void UiManager::start() {
    const int level = gamemanager::getLevel();
    Debug::log("stored level " + std::to_string(level));
    if (Text* label = LevelText.get()) {
        label->text = "Level " + std::to_string(level + 1);
    }
}

float UiManager::run_seconds() const {
    return static_cast<float>(stored_run_ms()) / 1000.0f + m_played;
}

void UiManager::bank_played_time(bool run_over) {
    const int total = stored_run_ms() + static_cast<int>(m_played * 1000.0f);
    Settings::set_int(k_run_time_key, run_over ? 0 : total);
    m_played = 0.0f;
}

void UiManager::tell_result() {
    // Once a result shows, the level's controls can do nothing more and only hide the scene.
    const bool result = (losepanel && losepanel->active_self()) || (winpanel && winpanel->active_self());
    if (result) {
        set_active(gameplaypanel, false);
    }
    if (!m_told_loss && losepanel && losepanel->active_self()) {
        m_told_loss = true;
        if (Text* line = lose_why.get()) {
            std::string why = why_lost ? why_lost() : std::string{};
            if (why.empty()) {
                why = t <= 0.0f ? "Out of time" : "Eliminated";
            }
            line->text = why;
        }
    }
    if (!m_told_win && winpanel && winpanel->active_self()) {
        m_told_win = true;
        // Every win gets its effect, also where the level shows only the panel.
        set_active(wineffet, true);
        if (Text* figures = run_figures.get()) {
            const int lost = gamemanager::getlive();
            figures->text = "Tries lost: " + std::to_string(lost) +
                            " of 3\nRun time: " + minutes_and_seconds(run_seconds());
        }
    }
}

void UiManager::update() {
    if (!m_leaving) {
        m_played += Time::delta_time();
    }
    tell_result();
    if (startcount && !m_counted_by_game) {
        count_down(Time::delta_time());
    }
}

void UiManager::count_down(float dt) {
    t -= dt;
    ts -= dt;
    // The sum of frame times lands a hair off each whole second: a tick within the slack is on the
    // second, and adding the second (not resetting to it) keeps later ticks from drifting.
    constexpr float k_tick_slack = 1e-3f;
    if (ts <= k_tick_slack && t >= 0.0f) {
        ts += 1.0f;
        if (ts <= k_tick_slack) {
            ts = 1.0f;  // a stall of over a second ticks once, not once per frame after it
        }
        SoundManager::play_sound("click");
    }
    const int n = static_cast<int>(std::trunc(t));
    if (n >= 0) {
        const std::string shown = std::to_string(n);
        if (Text* label = timershow.get()) {
            label->text = shown;
        }
        if (Text* label = txtpr.get(); label && gamemanager::getLevel() <= 0) {
            label->text = shown;
        }
    }
}

namespace {
// How long ago the tap a button is handling was made: the level starts then, not at the end of
// the frame that saw it.
float tap_age() {
    const UiSystem* ui = Engine::current().find_system<UiSystem>();
    return ui ? ui->event_age() : 0.0f;
}
}  // namespace

void UiManager::show_gameplay() {
    set_active(startpanel, false);
    set_active(gameplaypanel, true);
    if (!startcount && !m_counted_by_game) {
        count_down(tap_age());
    }
    startcount = true;
}

void UiManager::btnstart() {
    Okay();
}

void UiManager::Okay() {
    set_active(tutorial, false);
    SoundManager::play_sound("click");
    // A level bound to this button holds the runner.
    if (PlayerController* runner = find_object_of_type<PlayerController>()) {
        runner->GmRun = true;
    }
    if (enemCtr* doll = find_object_of_type<enemCtr>()) {
        doll->head_start = tap_age();
    }
    show_gameplay();
}

void UiManager::btnstart2() {
    SoundManager::stop_sound("start");
    SoundManager::play_sound("click");
    if (lvl2playerctr* fighter = find_object_of_type<lvl2playerctr>()) {
        fighter->start_fight();
    }
    show_gameplay();
}

void UiManager::btnstartlvl5() {
    SoundManager::stop_sound("start");
    SoundManager::play_sound("click");
    show_gameplay();
}

void UiManager::btn_retry() {
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    const int live = gamemanager::getlive();
    Debug::log(std::to_string(live));
    gamemanager::setlive(live + 1);
    const bool run_over = gamemanager::getlive() >= 3;
    bank_played_time(run_over);
    if (run_over) {
        gamemanager::setLevel(0);
        gamemanager::setlive(0);
        SceneManager::load_scene(1);
    } else {
        SceneManager::load_scene(gamemanager::scene_for_level(gamemanager::getLevel()));
    }
    SoundManager::stop_sound("click");
    request_interstitial();
}

void UiManager::nextlvl() {
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    SoundManager::stop_sound("click");
    // Past the last level the run is complete and the next one starts its own clock.
    bank_played_time(gamemanager::getLevel() + 2 >= 8);
    gamemanager::setLevel(gamemanager::getLevel() + 1);
    if (gamemanager::getLevel() + 1 >= 8) {
        gamemanager::setLevel(0);
    }
    SceneManager::load_scene(gamemanager::scene_for_level(gamemanager::getLevel()));
    request_interstitial();
}

}  // namespace pp
