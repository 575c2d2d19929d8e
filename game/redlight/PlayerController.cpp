/*
 * Runs a player who must stand still while the doll is watching, and ends the round in a loss or a
 * win. Each frame reads the joystick, turns and animates the body and sets the move flag; the
 * physics steps then turn that flag into velocity. The die and win flags are raised before their
 * coroutines start, so only one ending can begin. Those coroutines play the ending, clear GmRun
 * and show the closing panel after a wait.
 */
#include "game/redlight/PlayerController.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/lighting.h"
#include "game/redlight/enemCtr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {
Outline* outline_of(GameObject& g) {
    return g.get_component<Outline>();
}
}  // namespace

void PlayerController::start() {
    Time::set_time_scale(1.0f);
    Application::set_target_frame_rate(60);
    canMove = true;
}

// A centred stick sets the animation speed to zero, which holds the current pose instead of
// switching to an idle one. The facing is kept too, because a zero vector gives no direction to
// look along.
void PlayerController::steer(float h, float v) {
    Animator* anim = get_component<Animator>();
    if (h != 0.0f || v != 0.0f) {
        move = true;
        if (anim) {
            anim->play("run");
        }
        transform().set_rotation(quat_look_rotation(Vec3{h, 0.0f, v}));
        if (anim) {
            anim->speed = 1.0f;
        }
    } else {
        move = false;
        if (anim) {
            anim->speed = 0.0f;
        }
    }
}

void PlayerController::update() {
    const float h = joystick ? joystick->horizontal() : 0.0f;
    const float v = joystick ? joystick->vertical() : 0.0f;
    if (GmRun && !die && !win) {
        if (h != 0.0f || v != 0.0f) {
            enemCtr* doll = find_object_of_type<enemCtr>();
            if (doll && doll->sees_movement()) {
                if (Outline* o = outline_of(game_object())) {
                    o->set_enabled(true);
                }
                die = true;
                start_coroutine(dieplayer());
            }
        }
        steer(h, v);
    }
    // A caught player can still be steered for the half second before the shot; chwya ends that.
    if (die && !chwya) {
        steer(h, v);
    }
    UiManager* ui = find_object_of_type<UiManager>();
    if (ui && ui->t <= 0.0f && !win && !die) {
        die = true;
        start_coroutine(dieplayer());
    }
}

// The position is clamped even when movement is off: with maxX at 10, an x of 10.4 becomes 10.
void PlayerController::clamp_and_move() {
    Vec3 p = transform().position();
    p.x = std::clamp(p.x, -maxX, maxX);
    p.z = std::clamp(p.z, -maxZ, maxZ);
    transform().set_position(p);
    if (!canMove || !thisRigidbody) {
        return;
    }
    if (move) {
        const float h = joystick ? joystick->horizontal() : 0.0f;
        const float v = joystick ? joystick->vertical() : 0.0f;
        // The speed depends on the step length: a moveSpeed of 250 and a delta_time of 1/60 s give
        // about 4.17 at full push. The vertical velocity is overwritten with zero as well.
        thisRigidbody->set_velocity(Vec3{h, 0.0f, v} * moveSpeed * Time::delta_time());
    } else {
        thisRigidbody->set_velocity(Vec3{0.0f});
    }
}

void PlayerController::fixed_update() {
    if (GmRun && !die && !win) {
        clamp_and_move();
    }
    if (die && !chwya) {
        clamp_and_move();
    }
}

void PlayerController::on_collision_enter(const Collision& collision) {
    // Once caught the line no longer counts (the shot is already on its way), and a runner who has
    // won wins once.
    if (die || win) {
        return;
    }
    if (collision.game_object && collision.game_object->compare_tag("win")) {
        // Raised at once, so a clock that runs out during the celebration can't start the loss.
        win = true;
        start_coroutine(winplayer());
    }
}

Routine PlayerController::dieplayer() {
    co_await wait_seconds(0.5f);
    // From here update no longer steers, which would otherwise replay the run or freeze the death
    // animation at speed zero.
    chwya = true;
    if (auto* box = get_component<BoxCollider>()) {
        box->set_trigger(true);
    }
    SoundManager::play_sound("fire" + std::to_string(Random::range(1, 3)));
    co_await wait_seconds(0.1f);

    SoundManager::play_sound("hit2");
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->bloodeefect) {
        GameObject& blood = instantiate(ui->bloodeefect, &game_object());
        blood.transform().set_local_position(Vec3{0.0f, 1.3f, 0.0f});
    }
    if (Outline* o = outline_of(game_object())) {
        o->set_enabled(false);
    }
    if (Animator* anim = get_component<Animator>()) {
        anim->play("die" + std::to_string(Random::range(1, 5)));
        anim->speed = 1.0f;
    }
    SoundManager::play_sound("lose");
    SoundManager::stop_sound("click");
    GmRun = false;
    if (ui) {
        ui->startcount = false;
    }
    co_await wait_seconds(5.0f);

    SoundManager::stop_sound("enem");
    if (looseObj) {
        looseObj->set_active(true);
    }
    // Fetched again because the pointer taken before the five-second wait may no longer be valid.
    if (UiManager* u = UiManager::instance.get()) {
        if (u->gameplaypanel)
            u->gameplaypanel->set_active(false);
        if (u->losepanel)
            u->losepanel->set_active(true);
    }
}

Routine PlayerController::winplayer() {
    SoundManager::stop_sound("enem");
    // Steering has already stopped through win, so this turn and the win animation stay in place.
    transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->wineffet) {
        ui->wineffet->set_active(true);
    }
    if (Animator* anim = get_component<Animator>()) {
        anim->play("win");
        anim->speed = 1.0f;
    }
    SoundManager::play_sound("win");
    SoundManager::stop_sound("click");
    GmRun = false;
    if (ui) {
        ui->startcount = false;
    }
    co_await wait_seconds(7.0f);
    show_rate_win_panel();
}

void PlayerController::show_rate_win_panel() {
    if (UiManager* ui = UiManager::instance.get(); ui && ui->winpanel) {
        ui->winpanel->set_active(true);
    }
}

}  // namespace pp
