/*
 * Controls the player's fighter and drives the clock of the whole fight. Each physics step
 * collects kick taps, runs the ticks that fall in its span, moves the body and only then reads the
 * stick for the next step. A tick gives the computer fighters their turns, then handles the
 * player's own kicks, a waiting tap, the player's health and the crowd's movement. The flags stay,
 * move, die and win link these parts, and the two ending coroutines show the result panels after a
 * wait.
 */
#include "game/kickfight/lvl2playerctr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/collision.h"
#include "engine/ui/ui_system.h"
#include "game/kickfight/HealthBar.h"
#include "game/kickfight/KickButton.h"
#include "game/kickfight/lvl2playerAi.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {
// Turns a fighter to face a point on its own level, so that it never tips over.
void face(Transform& t, const Vec3& point) {
    const Vec3 d = point - t.position();
    if (d.x != 0.0f || d.z != 0.0f) {
        t.set_rotation(quat_look_rotation(Vec3{d.x, 0.0f, d.z}));
    }
}
}  // namespace

void lvl2playerctr::start() {
    Application::set_target_frame_rate(60);
    canMove = true;
    img = HealthBar::image_of(game_object());
}

void lvl2playerctr::on_enable() {
    // The crowd is handed to tick, which steps it after the fighters have chosen their
    // destinations; on_disable hands it back.
    Engine::current().system<NavMeshWorld>().set_stepped_by_game(true);
}

void lvl2playerctr::on_disable() {
    if (auto* nav = Engine::current().find_system<NavMeshWorld>()) {
        nav->set_stepped_by_game(false);
    }
}

void lvl2playerctr::update() {
    UiManager* ui = UiManager::instance.get();
    // Running out of time alive is the win. The win flag is set before the coroutine starts, and
    // dieplayer sets it too, so neither ending can start after the other.
    if (ui && ui->t <= 0.0f && !die && !win) {
        win = true;
        start_coroutine(winplayer());
    }
}

void lvl2playerctr::steer() {
    Animator* anim = get_component<Animator>();
    const float h = joystick ? joystick->horizontal() : 0.0f;
    const float v = joystick ? joystick->vertical() : 0.0f;
    if (h != 0.0f || v != 0.0f) {
        stay = false;
        move = true;
        if (anim) {
            anim->play("run");
            anim->speed = m_winded ? k_winded_speed : 1.0f;
        }
        transform().set_rotation(quat_look_rotation(Vec3{h, 0.0f, v}));
    } else {
        // The idle clip starts only on the step where the stick is let go, which leaves a kick
        // clip undisturbed afterwards.
        if (move && anim) {
            anim->play("idle1");
        }
        move = false;
    }
}

void lvl2playerctr::Move() {
    if (!thisRigidbody) {
        return;
    }
    const float h = joystick ? joystick->horizontal() : 0.0f;
    const float v = joystick ? joystick->vertical() : 0.0f;
    const float pace = m_winded ? k_winded_speed : 1.0f;
    // The step length is a factor here, so moveSpeed is not in units per second: at a step of 0.02
    // s, a moveSpeed of 100 with a full push gives 2.
    thisRigidbody->set_velocity(Vec3{h, 0.0f, v} * moveSpeed * pace * Time::fixed_delta_time());
}

void lvl2playerctr::breathe() {
    const float dt = Time::fixed_delta_time();
    if (move) {
        const float h = joystick ? joystick->horizontal() : 0.0f;
        const float v = joystick ? joystick->vertical() : 0.0f;
        // Half a push costs breath at half the rate, and a diagonal of 1 and 1, whose length is
        // about 1.41, counts as 1.
        const float push = std::min(1.0f, std::sqrt(h * h + v * v));
        m_breath -= push * dt / k_breath_run_seconds;
    } else {
        m_breath += dt / k_breath_rest_seconds;
    }
    m_breath = std::clamp(m_breath, 0.0f, 1.0f);
    // Two thresholds keep the pace from flickering: the player becomes winded at zero and recovers
    // only at k_second_wind.
    if (m_breath <= 0.0f) {
        m_winded = true;
    } else if (m_winded && m_breath >= k_second_wind) {
        m_winded = false;
    }
}

void lvl2playerctr::clamp_and_move() {
    Vec3 p = transform().position();
    p.x = std::clamp(p.x, -maxX, maxX);
    p.z = std::clamp(p.z, -maxZ, maxZ);
    transform().set_position(p);
    if (!canMove) {
        return;
    }
    if (move) {
        Move();
    } else if (thisRigidbody) {
        thisRigidbody->set_velocity(Vec3{0.0f});
    }
}

void lvl2playerctr::fixed_update() {
    // Counted first, so that m_steps marks the end of this step for run_clock and kick_at_age.
    ++m_steps;
    take_kick_taps();
    // A push of the stick ends the kicking before the kicks of its step.
    if (GmRun && !die && !win && joystick &&
        (joystick->horizontal() != 0.0f || joystick->vertical() != 0.0f)) {
        stay = false;
    }
    run_clock();
    if (GmRun && !die && !win) {
        breathe();
        clamp_and_move();
    }
    if (die && !chwya) {
        clamp_and_move();
    }
    // The stick as this step leaves it steers from the next one on.
    if (GmRun && !die && !win) {
        steer();
    }
}

// Six ticks fit in five steps. Counting both from zero, step 1 runs ticks 0 and 1, and steps 2 to
// 5 run one each, ticks 2 to 5. Whole numbers keep the two rates from drifting apart.
void lvl2playerctr::run_clock() {
    // Ticks are 5/300 s and steps 6/300 s: this step runs the ticks of its span, from its start
    // up to (not at) its end.
    while (5 * m_next_tick < 6 * m_steps) {
        tick(m_next_tick++);
    }
}

void lvl2playerctr::tick(std::int64_t n) {
    const std::vector<lvl2playerAi*> fighters = Engine::current().find_objects_of_type<lvl2playerAi>();
    for (lvl2playerAi* ai : fighters) {
        if (ai->enabled()) {
            ai->decide(n);
        }
    }
    // A second pass, so every fighter has taken its turn before any repeated kick lands. The
    // active test is needed because decide may just have taken a fallen fighter away.
    for (lvl2playerAi* ai : fighters) {
        if (ai->enabled() && ai->game_object().active_in_hierarchy()) {
            ai->kick_if_due(n);
        }
    }
    if (GmRun && !die && !win) {
        if (GameObject* other = enemplayer.get()) {
            // Here kick means that the last touched enemy is within reach. kick_once reads it to
            // decide whether the kick does damage.
            kick = glm::distance(transform().position(), other->transform().position()) <= 1.5f;
        }
    }
    if (stay && n != m_kick_tick && (n - m_kick_tick) % lvl2playerAi::k_kick_ticks == 0 && !win && !die) {
        kick_once();
    }
    // A tap acts after the turns and kicks of its tick, as a click comes after a frame's work.
    if (m_tap_tick >= 0 && n >= m_tap_tick) {
        m_tap_tick = -1;
        start_kicking(n);
    }
    if (GmRun && !die && !win) {
        if (Image* bar = img.get(); bar && bar->fill_amount() <= 0.0f) {
            die = true;
            start_coroutine(dieplayer());
        }
    }
    // Stepped last, so the agents move towards the destinations set in this same tick.
    if (auto* nav = Engine::current().find_system<NavMeshWorld>(); nav && nav->stepped_by_game()) {
        nav->step_crowd();
    }
}

void lvl2playerctr::take_kick_taps() {
    Engine& e = Engine::current();
    const Input& input = e.input();
    // Several physics steps can run in one frame and see the same events. m_scanned remembers how
    // far the earlier steps read, so a tap is not taken twice.
    if (e.frame_count() != m_scan_frame) {
        m_scan_frame = e.frame_count();
        m_scanned = 0;
        m_taken_ages.clear();
    }
    const UiSystem* ui = e.find_system<UiSystem>();
    // The button shows with the game's panel, after the start.
    if (!m_kick_button) {
        for (KickButton* k : e.find_objects_of_type<KickButton>()) {
            if (k->player.get() == this) {
                m_kick_button = k->game_object();
            }
        }
    }
    const std::vector<InputEvent>& events = input.frame_pointer_events();
    for (; m_scanned < events.size(); ++m_scanned) {
        const InputEvent& ev = events[m_scanned];
        const bool on_kick = ui && m_kick_button && ui->handler_at(ev.position) == m_kick_button.get();
        if (ev.kind == InputEvent::Kind::PointerDown) {
            // A new press drops any old entry for the same pointer, so an earlier press whose lift
            // was never seen cannot count for this one.
            std::erase(m_kick_pointers, ev.pointer);
            if (on_kick) {
                m_kick_pointers.push_back(ev.pointer);
            }
        } else if (ev.kind == InputEvent::Kind::PointerUp) {
            // A tap counts only if the pointer both went down and came up on the button.
            const bool went_down_on_it = std::erase(m_kick_pointers, ev.pointer) > 0;
            if (went_down_on_it && on_kick) {
                m_taken_ages.push_back(input.age_of(ev));
                kick_at_age(m_taken_ages.back());
            }
        }
    }
    // The desktop's kick key.
    if (input.key_down("space")) {
        // This age cancels the same term in kick_at_age, which places the key press exactly at the
        // end of the current step.
        kick_at_age(e.time_after_fixed_step());
    }
}

// Turns an age, measured back from the end of the frame, into the first tick at or after that
// moment. At step 10 of 0.02 s, with 0.015 s left after the step and an age of 0.03 s, the moment
// is 0.185 s, or 11.1 ticks, so the kick waits for tick 12.
void lvl2playerctr::kick_at_age(double age) {
    Engine& e = Engine::current();
    const double at = static_cast<double>(m_steps) * static_cast<double>(Engine::fixed_delta_time()) +
                      e.time_after_fixed_step() - age;
    // A tap on a tick (within float rounding) kicks at that tick.
    std::int64_t n = static_cast<std::int64_t>(std::ceil(at * 60.0 - 1e-3));
    // A tick that has already run cannot take the tap, so a late one goes to the next tick. Of
    // several waiting taps the earliest is kept.
    n = std::max(n, m_next_tick);
    if (m_tap_tick < 0 || n < m_tap_tick) {
        m_tap_tick = n;
    }
}

void lvl2playerctr::touch(const Collision& collision) {
    GameObject* other = collision.game_object;
    if (!other || !other->compare_tag("Player")) {
        return;
    }
    // Every fighter tagged "Player" but this one carries the AI; a scene that breaks that is
    // ignored rather than crashed on.
    if (lvl2playerAi* ai = rules_of(*other); ai && !ai->die) {
        enemplayer = other;
    }
}

// Contacts are reported again and again, so the search result is kept per object, a null one
// included, and renewed only when that object's components change.
lvl2playerAi* lvl2playerctr::rules_of(const GameObject& g) {
    const ComponentsSeen now = ComponentsSeen::of(g);
    for (Touched& t : m_touched) {
        if (t.seen.object == now.object) {
            if (!(t.seen == now)) {
                t.seen = now;
                t.ai = g.get_component<lvl2playerAi>();
            }
            return t.ai;
        }
    }
    m_touched.push_back(Touched{now, g.get_component<lvl2playerAi>()});
    return m_touched.back().ai;
}

void lvl2playerctr::on_collision_enter(const Collision& collision) {
    touch(collision);
}

void lvl2playerctr::on_collision_stay(const Collision& collision) {
    touch(collision);
}

// The button's click arrives here as well as through take_kick_taps. Only a click that no physics
// step of this frame has taken schedules a kick, and the two are matched by their equal age.
void lvl2playerctr::kicking() {
    Engine& e = Engine::current();
    const UiSystem* ui = e.find_system<UiSystem>();
    const float age = ui ? ui->event_age() : 0.0f;
    // The click of a tap a physics step took already.
    if (e.frame_count() == m_scan_frame &&
        std::find(m_taken_ages.begin(), m_taken_ages.end(), age) != m_taken_ages.end()) {
        std::erase(m_taken_ages, age);
        return;
    }
    kick_at_age(age);
}

void lvl2playerctr::start_kicking(std::int64_t n) {
    // Taps during kicking are ignored, so quick tapping neither adds kicks nor shifts the rhythm.
    if (stay || die || win) {
        return;
    }
    stay = true;
    m_kick_tick = n;
    kick_once();
}

void lvl2playerctr::kick_once() {
    if (Animator* anim = get_component<Animator>()) {
        // From the start of the clip, so that the same kick drawn twice shows twice.
        anim->play("kick" + std::to_string(Random::range(1, 4)), 0, 0.0f);
        anim->speed = 2.0f;
    }
    // The clip plays even with nobody in reach; only the turn and the damage need a target. A hit
    // takes a tenth of a full bar.
    if (GameObject* other = enemplayer.get(); kick && other) {
        face(transform(), other->transform().position());
        if (Image* bar = HealthBar::image_of(*other)) {
            bar->set_fill_amount(bar->fill_amount() - 0.1f);
        }
    }
}

Routine lvl2playerctr::dieplayer() {
    // Keeps update from starting the win if the time runs out during the wait below.
    win = true;
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->bloodeefect) {
        GameObject& blood = instantiate(ui->bloodeefect, &game_object());
        blood.transform().set_local_position(Vec3{0.0f, 1.3f, 0.0f});
    }
    if (Animator* anim = get_component<Animator>()) {
        anim->play("die" + std::to_string(Random::range(1, 5)));
        anim->speed = 1.0f;
    }
    co_await wait_seconds(7.0f);

    SoundManager::stop_sound("start");
    SoundManager::stop_sound("click");
    // Cleared only after the wait, so until then the computer fighters can go on fighting while
    // time is left.
    GmRun = false;
    // Looked up again, since the manager found before the wait may be gone seven seconds later.
    if (UiManager* u = UiManager::instance.get()) {
        if (u->gameplaypanel) {
            u->gameplaypanel->set_active(false);
        }
        u->startcount = false;
    }
    SoundManager::play_sound("lose");
    if (looseobj) {
        looseobj->set_active(true);
    }
    if (UiManager* u = UiManager::instance.get(); u && u->losepanel) {
        u->losepanel->set_active(true);
    }
}

Routine lvl2playerctr::winplayer() {
    // With win set, fixed_update no longer calls steer, so the stick cannot undo this turn.
    transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
    SoundManager::play_sound("win");
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->wineffet) {
        ui->wineffet->set_active(true);
    }
    if (Animator* anim = get_component<Animator>()) {
        anim->play("win");
        anim->speed = 1.0f;
    }
    co_await wait_seconds(5.0f);
    if (UiManager* u = UiManager::instance.get(); u && u->winpanel) {
        u->winpanel->set_active(true);
    }
}

}  // namespace pp
