#include "game/marbles/lvl5marblectr.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/marbles/barpwr.h"
#include "game/marbles/lvl5cammove.h"
#include "game/marbles/lvl5marbleinstant.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

void lvl5marblectr::start() {
    Application::set_target_frame_rate(60);
    v = Vec3{0.0f};
    rig = get_component<Rigidbody>();
    // The spawner counts a marble before it creates it.
    if (const lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>()) {
        number = spawner->i;
    }
}

void lvl5marblectr::on_collision_enter(const Collision& collision) {
    if (timerone || !collision.game_object || !collision.game_object->compare_tag("ground")) {
        return;
    }
    timerone = true;
    stop = true;
    // The last marble is not lost on touching the sand, which every throw does before the hole:
    // only once it has stopped outside it.
    start_coroutine(stopmarble());
}

void lvl5marblectr::lose_if_last() {
    lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>();
    if (spawner && number == lvl5marbleinstant::k_marbles && !finish && !spawner->win) {
        spawner->lose = true;
    }
}

Routine lvl5marblectr::stopmarble() {
    co_await wait_seconds(2.0f);
    if (Rigidbody* body = rig.get()) {
        body->set_velocity(Vec3{0.0f});
        body->set_drag(50.0f);
        body->set_velocity(Vec3{0.0f});
        // The brake holds the marble where it stopped. Left free, a marble still spinning drives
        // itself on across the sand, and two touching marbles nudge each other for ever, so
        // neither would come to rest; held, later marbles bounce off it.
        body->set_angular_velocity(Vec3{0.0f});
        body->set_kinematic(true);
    }
    Debug::log("entre 000000000000000");
    lose_if_last();
}

void lvl5marblectr::update() {
    Rigidbody* body = rig.get();
    // A marble that left the pit is as good as stopped outside the hole.
    if (!left && transform().position().y < k_gone_below) {
        left = true;
        lose_if_last();
    }
    if (!stop || onetime || !body || body->velocity().z > 0.0f) {
        return;
    }
    onetime = true;
    game_object().set_tag("Untagged");
    lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>();
    if (spawner && spawner->i <= lvl5marbleinstant::k_marbles - 1 && !finish) {
        spawner->insmarble = false;
        if (barpwr* bar = find_object_of_type<barpwr>()) {
            bar->stop = false;
        }
    }
}

void lvl5marblectr::on_trigger_enter(Collider& other) {
    if (!other.game_object().compare_tag("Finish")) {
        return;
    }
    // After a loss (the clock, the last marble stopped) nothing wins.
    if (const lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>();
        spawner && (spawner->lose || spawner->win)) {
        return;
    }
    finish = true;
    if (lvl5cammove* cam = find_object_of_type<lvl5cammove>()) {
        cam->followmbl = true;
    }
    if (lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>()) {
        spawner->win = true;
    }
    start_coroutine(winplayer());
}

Routine lvl5marblectr::winplayer() {
    SoundManager::play_sound("win");
    if (UiManager* ui = find_object_of_type<UiManager>()) {
        if (ui->wineffet) {
            ui->wineffet->set_active(true);
        }
        ui->startcount = false;
    }
    co_await wait_seconds(5.0f);
    if (UiManager* ui = find_object_of_type<UiManager>(); ui && ui->winpanel) {
        ui->winpanel->set_active(true);
    }
}

}  // namespace pp
