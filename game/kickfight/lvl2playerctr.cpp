#include "game/kickfight/lvl2playerctr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collision.h"
#include "game/kickfight/HealthBar.h"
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

void lvl2playerctr::update() {
    Animator* anim = get_component<Animator>();
    if (GmRun && !die && !win) {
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
            if (move && anim) {
                anim->play("idle1");
            }
            move = false;
        }
        if (GameObject* other = enemplayer.get()) {
            kick = glm::distance(transform().position(), other->transform().position()) <= 1.5f;
        }
        if (Image* bar = img.get(); bar && bar->fill_amount() <= 0.0f && !die) {
            die = true;
            start_coroutine(dieplayer());
        }
    }
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->t <= 0.0f && !die && !win) {
        win = true;
        start_coroutine(winplayer());
    }
}

void lvl2playerctr::Move() {
    if (!thisRigidbody) {
        return;
    }
    const float h = joystick ? joystick->horizontal() : 0.0f;
    const float v = joystick ? joystick->vertical() : 0.0f;
    const float pace = m_winded ? k_winded_speed : 1.0f;
    thisRigidbody->set_velocity(Vec3{h, 0.0f, v} * moveSpeed * pace * Time::fixed_delta_time());
}

void lvl2playerctr::breathe() {
    const float dt = Time::fixed_delta_time();
    if (move) {
        const float h = joystick ? joystick->horizontal() : 0.0f;
        const float v = joystick ? joystick->vertical() : 0.0f;
        const float push = std::min(1.0f, std::sqrt(h * h + v * v));
        m_breath -= push * dt / k_breath_run_seconds;
    } else {
        m_breath += dt / k_breath_rest_seconds;
    }
    m_breath = std::clamp(m_breath, 0.0f, 1.0f);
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
    if (GmRun && !die && !win) {
        breathe();
        clamp_and_move();
    }
    if (die && !chwya) {
        clamp_and_move();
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

void lvl2playerctr::kicking() {
    if (stay || die || win) {
        return;
    }
    stay = true;
    start_coroutine(keppkicking(++m_kicks));
}

// Only the latest kicking runs: a kick pressed again before the last one has ended takes its
// place instead of running beside it, which would double the damage.
Routine lvl2playerctr::keppkicking(int run) {
    do {
        if (Animator* anim = get_component<Animator>()) {
            // From the start of the clip, so that the same kick drawn twice shows twice.
            anim->play("kick" + std::to_string(Random::range(1, 4)), 0, 0.0f);
            anim->speed = 2.0f;
        }
        if (GameObject* other = enemplayer.get(); kick && other) {
            face(transform(), other->transform().position());
            if (Image* bar = HealthBar::image_of(*other)) {
                bar->set_fill_amount(bar->fill_amount() - 0.1f);
            }
        }
        co_await wait_seconds(0.6f);
    } while (run == m_kicks && stay && !win && !die);
}

Routine lvl2playerctr::dieplayer() {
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
    GmRun = false;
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
