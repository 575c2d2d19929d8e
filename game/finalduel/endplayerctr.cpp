#include "game/finalduel/endplayerctr.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/camera.h"
#include "game/finalduel/enemfight.h"
#include "game/finalduel/fighter.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {

void set_active(const Ref<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) {
        g->set_active(active);
    }
}

Image* own_health(const GameObject& player) {
    return health_image(&player, {2, 0, 0});
}

Image* boss_health(const Ref<GameObject>& boss) {
    return health_image(boss.get(), {1, 0, 0});
}

}  // namespace

void endplayerctr::start() {
    Application::set_target_frame_rate(60);
}

void endplayerctr::kicking() {
    if (die || win) {
        return;
    }
    if (kick) {
        m_kick_queued = true;
        return;
    }
    start_coroutine(keppkicking());
}

void endplayerctr::update() {
    follow_drag();
}

// The travel comes from the pointer's own events rather than from where it is at each physics
// step: a slow frame holds many moves (and maybe the press) and many steps, and a step that saw
// only where the finger ended up would lose what it travelled before.
void endplayerctr::follow_drag() {
    const Input& input = Engine::current().input();
    if (input.blocked()) {
        m_dragging = false;
        return;
    }
    for (const InputEvent& e : input.frame_pointer_events()) {
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                if (!m_dragging) {
                    m_dragging = true;
                    m_drag_pointer = e.pointer;
                    m_drag_x = e.position.x;
                }
                break;
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp:
                if (m_dragging && e.pointer == m_drag_pointer) {
                    m_drag_pending += e.position.x - m_drag_x;
                    m_drag_x = e.position.x;
                    m_dragging = e.kind == InputEvent::Kind::PointerMove;
                }
                break;
            default:
                break;
        }
    }
}

void endplayerctr::fixed_update() {
    const Input& input = Engine::current().input();
    const float t = Time::delta_time();
    const bool pressed = input.mouse_button_down(0);

    if (pressed && !gamerun) {
        gamerun = true;
        play_state(game_object(), "run", 1.2f);
        if (UiManager* ui = UiManager::instance.get()) {
            set_active(ui->startpanel, false);
        }
    }
    if (gamerun && !winlevel) {
        Vec3 p = transform().position();
        p.z += speedForward * t;
        transform().set_position(p);
    }
    if (transform().child_count() > 0 && !winlevel) {
        steer(t);
    } else {
        m_drag_pending = 0.0f;
    }
    if (winlevel) {
        approach(t);
    }
    check_end();
}

void endplayerctr::steer(float t) {
    // The drag's travel since the last step stands for the pointer's movement between two steps.
    presspos = Vec3{0.0f};
    actualpos = Vec3{m_drag_pending, 0.0f, 0.0f};
    m_drag_pending = 0.0f;
    // The step moves the runner by the travel times the gain, eased by the smoothing rate, and
    // only the result is held inside the track: holding the aim instead would make a long drag
    // in one step (a slow frame) worth less than the same drag over many.
    const float eased = (actualpos.x - presspos.x) * t * speed * std::clamp(speed * t, 0.0f, 1.0f);
    Vec3 p = transform().position();
    p.x = std::clamp(p.x + eased, k_min_x, k_max_x);
    transform().set_position(p);
}

void endplayerctr::face_boss() {
    const Vec3 here = transform().position();
    Vec3 to = boss->transform().position() - here;
    // Height is dropped so the character stays upright, and a near-zero direction is skipped
    // because it gives no heading.
    to.y = 0.0f;
    if (glm::dot(to, to) > 1e-8f) {
        transform().set_rotation(quat_look_rotation(to));
    }
}

void endplayerctr::approach(float t) {
    if (!boss) {
        return;
    }
    const Vec3 here = transform().position();
    const Vec3 target = boss->transform().position();
    if (distance(here, target) >= k_fight_distance) {
        play_state(game_object(), "run");
        face_boss();
        transform().set_position(move_towards(here, target, k_approach_speed * t));
        return;
    }
    // `stopfolow` is still false only on the first step within range, so the panel and the boss's
    // fight start once; setting it afterwards also halts endcamfollow, leaving the camera to the
    // code below.
    if (!stopfolow) {
        set_active(fightpanel, true);
        play_state(game_object(), "idle1");
        if (enemfight* enemy = find_object_of_type<enemfight>()) {
            enemy->fight = true;
        }
    }
    stopfolow = true;
    face_boss();
    if (Camera* cam = Camera::main()) {
        Transform& c = cam->transform();
        if (campos) {
            c.set_position(move_towards(c.position(), campos->transform().position(), k_approach_speed * t));
        }
        if (look) {
            c.look_at(look->transform().position());
        }
    }
}

void endplayerctr::check_end() {
    if (!winlevel) {
        return;
    }
    enemfight* enemy = find_object_of_type<enemfight>();
    Image* theirs = boss_health(boss);
    if (enemy && theirs && theirs->fill_amount() <= 0.0f && !enemy->die) {
        enemy->die = true;
        enemy->fight = false;
        play_state(enemy->game_object(), "die1");
        kick = true;
        win = true;
        start_coroutine(winplayer());
    }
    Image* mine = own_health(game_object());
    // A fight already won stays won: when both bars run out in the same step the player's kick
    // came first, so the boss's answer does not also start the lose sequence.
    if (mine && mine->fill_amount() <= 0.0f && !die && !win) {
        if (enemy) {
            enemy->win = true;
            enemy->fight = false;
            play_state(enemy->game_object(), "win", 1.0f);
        }
        // `die` ends the player's kick loop at its next check and blocks this branch on later
        // steps.
        die = true;
        kick = true;
        start_coroutine(dieplayer());
    }
}

void endplayerctr::on_collision_enter(const Collision& collision) {
    GameObject* other = collision.game_object;
    if (!other || !other->compare_tag("food")) {
        return;
    }
    destroy(*other);
    if (Image* bar = powerbar.get()) {
        bar->set_fill_amount(bar->fill_amount() + k_food_value);
    }
}

void endplayerctr::on_trigger_enter(Collider& other) {
    if (other.game_object().compare_tag("win")) {
        winlevel = true;
    }
}

Routine endplayerctr::keppkicking() {
    while (!kick && !die && !win) {
        kick = true;
        m_kick_queued = false;
        play_random_kick(game_object());
        take_health(boss_health(boss), k_kick_damage);
        co_await wait_seconds(k_kick_period);
        kick = false;
        if (!m_kick_queued) {
            break;
        }
    }
}

Routine endplayerctr::winplayer() {
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->wineffet, true);
    }
    play_state(game_object(), "win", 1.0f);
    SoundManager::play_sound("win");
    co_await wait_seconds(k_end_wait);
    // The manager is looked up again because it may have gone during the seven-second wait.
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->winpanel, true);
    }
}

Routine endplayerctr::dieplayer() {
    play_state(game_object(), "die1", 1.0f);
    co_await wait_seconds(k_end_wait);
    SoundManager::play_sound("lose");
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->gameplaypanel, false);
    }
    set_active(looseobj, true);
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->losepanel, true);
    }
}

}  // namespace pp
