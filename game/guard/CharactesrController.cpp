/*
 * Drives one racer step by step from the light flags of GameManager, and does nothing until
 * GameStart is set. On green the racer moves along its own forward axis; on red it stands in a
 * drawn pose, unless Loser is set, in which case it overruns and is then halted by DelayToStop.
 * Touching the "Finish" trigger ends that cycle, and a racer that is no loser is then carried to
 * k_walk_off_z whatever the light shows. GameManager sets Loser from outside, and the racer reads
 * it afresh at each step.
 */
#include "game/guard/CharactesrController.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/guard/GameManager.h"

namespace pp {

void CharactesrController::start() {
    if (Animator* a = animator.get()) {
        a->speed = Random::range(0.9f, 1.1f);
    }
    gameManager = find_object_of_type<GameManager>();
    show_one_body(Players);
}

// Draws one pose for each stop: the flag falls after the draw and the next green step raises it
// again, so the steps of one red light share a pose.
void CharactesrController::pick_pose() {
    if (ChangeOverr) {
        randomOverr = Random::range(0, static_cast<int>(overrideControllers.size()));
        ChangeOverr = false;
    }
}

void CharactesrController::stand() {
    Animator* a = animator.get();
    if (!a) {
        return;
    }
    a->set_bool("Idle", true);
    a->set_bool("Run", false);
    // An empty list leaves an index with no entry behind it, so the bounds are tested here and the
    // racer just idles.
    if (randomOverr >= 0 && randomOverr < static_cast<int>(overrideControllers.size())) {
        a->set_override(overrideControllers[static_cast<std::size_t>(randomOverr)]);
    }
}

void CharactesrController::fixed_update() {
    const GameManager* gm = gameManager.get();
    if (!gm || !gm->GameStart) {
        return;
    }
    float dt = Time::delta_time();
    if (!m_started) {
        m_started = true;
        // The first step also covers the time run since the tap: with a start_lead of 0.01 s and a
        // step of 0.02 s it moves for 0.03 s.
        dt += gm->start_lead;
    }
    Animator* a = animator.get();
    if (!Dead && !Finish) {
        if (gm->GreenLight) {
            if (a) {
                a->set_enabled(true);
                a->set_bool("Run", true);
                a->set_bool("Idle", false);
            }
            transform().translate(Vec3{0.0f, 0.0f, speed * dt}, Space::Self);
            ChangeOverr = true;
        } else if (!Loser) {
            pick_pose();
            stand();
        } else if (!stop) {
            if (a) {
                a->set_enabled(true);
                a->set_bool("Run", true);
            }
            transform().translate(Vec3{0.0f, 0.0f, speed * dt}, Space::Self);
            // One stop a loser: a new one each frame drew from the day's random stream once a
            // frame and stopped the loser at the earliest of them, both hanging on the frame rate.
            if (!stopping) {
                stopping = true;
                // At the default speed of 3, a draw of 0.4 s carries the loser about 1.2 units
                // into the red light.
                m_stop_left = Random::range(0.3f, 0.5f);
            } else if ((m_stop_left -= dt) <= k_step_slack) {
                DelayToStop();
            }
        }
    }
    if (Finish && !Loser) {
        const Vec3 p = transform().position();
        const Vec3 target{p.x, p.y, k_walk_off_z};
        const float step = k_walk_off_speed * dt;
        const float left = std::fabs(target.z - p.z);
        // The last step lands on the point and no further.
        transform().set_position(left <= step ? target : p + Vec3{0.0f, 0.0f, target.z > p.z ? step : -step});
    }
}

void CharactesrController::DelayToStop() {
    if (LineRenderer* laser = Leaser.get()) {
        laser->set_position(0, transform().position() + Vec3{0.0f, 5.0f, 0.0f});
        if (const GameManager* gm = gameManager.get(); gm && gm->DollHead) {
            laser->set_position(1, gm->DollHead->transform().position());
        }
        laser->set_enabled(true);
    }
    pick_pose();
    stand();
    // Set last and not cleared here: with it up, a loser takes no further action on red.
    stop = true;
}

void CharactesrController::on_trigger_enter(Collider& other) {
    if (!other.game_object().compare_tag("Finish")) {
        return;
    }
    Animator* a = animator.get();
    if (!Loser) {
        if (a) {
            a->set_bool("Vectory", true);
        }
        Finish = true;
        if (GameManager* gm = gameManager.get()) {
            // Out of the crowd the winner can't be picked as a loser any more, and the new tag
            // takes it out of the "Racer" search that GameManager's win test makes.
            transform().set_parent(gm->eliminatedTarget.get());
        }
        game_object().set_tag("Player");
    } else {
        if (a) {
            a->set_bool("Vectory", false);
            a->set_bool("Idle", true);
        }
        Finish = true;
    }
}

}  // namespace pp
