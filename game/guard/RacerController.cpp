/*
 * Takes one racer across the bridge: a walk to the edge, a first launch, then one leap for each
 * landing. on_collision_enter judges the glass landed on; the right one books a leap through Jump,
 * which fixed_update counts down and hands to leap, while a wrong one makes the racer a loser.
 * LosersCount on the manager is shared by the racers, so one loser holds back the booked leaps of
 * all. StepIndex names the step being aimed at or stood on, and the panels left under that step
 * decide where later racers can land.
 */
#include "game/guard/RacerController.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/guard/GameManager_2.h"
#include "game/guard/GuardDay.h"
#include "game/guard/Jumping.h"
#include "game/guard/RandomGlass.h"

namespace pp {

void RacerController::start() {
    gameManager = find_object_of_type<GameManager_2>();
    // Kept from the start, so that leap can tell whether the racer still stands in its original
    // container.
    parent = transform().parent();
    show_one_body(RacerBodeys);
}

// Draws among the panels still under the step. Landings move panels away, so once a step of two
// has lost one, the draw can only return the other.
GameObject* RacerController::random_glass_of(int step) const {
    const GameManager_2* gm = gameManager.get();
    GameObject* steps = gm ? gm->StepsParent.get() : nullptr;
    if (!steps || step < 0 || step >= steps->transform().child_count()) {
        return nullptr;
    }
    const GameObject* s = steps->transform().child(step);
    const int n = s->transform().child_count();
    return n > 0 ? s->transform().child(Random::range(0, n)) : nullptr;
}

void RacerController::update() {
    if (Dead) {
        break_wrong_glass();
    }
}

// The walk, the leaps and their waits keep to the physics steps, which come at the same times at
// any frame rate: timed by frames, each leap left a frame late and the bridge's timing drifted.
void RacerController::fixed_update() {
    GameManager_2* gm = gameManager.get();
    if (!gm || !gm->GameStart) {
        return;
    }
    if (jumped) {
        if (m_jump_pending) {
            m_jump_wait -= Time::fixed_delta_time();
            // The wait may run out while a loser still stands; it then goes on below zero, and the
            // leap comes at the first step that finds the count at 0.
            if (m_jump_wait <= k_step_slack && gm->LosersCount == 0) {
                m_jump_pending = false;
                leap();
            }
        }
        return;
    }
    const GameObject* edge = gm->JumpingEdge.get();
    if (!edge) {
        return;
    }
    const Vec3 to = edge->transform().position();
    transform().set_position(
        move_towards(transform().position(), to, k_walk_speed * Time::fixed_delta_time()));
    Animator* a = animator.get();
    if (a) {
        a->set_bool("Walk", true);
    }
    // The first launch doesn't look at LosersCount; it only needs the racer within 0.1 of the
    // edge.
    if (distance(to, transform().position()) <= 0.1f) {
        if (Jumping* j = launcher.get()) {
            j->target = random_glass_of(StepIndex);
            j->Launch();
        }
        if (a) {
            a->set_bool("Walk", false);
            a->set_bool("Jump", true);
        }
        // Ends the walk for good: from here on only a booked leap moves the racer from this
        // method.
        jumped = true;
    }
}

void RacerController::on_collision_enter(const Collision& collision) {
    GameObject* other = collision.game_object;
    GameManager_2* gm = gameManager.get();
    if (!other || !gm) {
        return;
    }
    Animator* a = animator.get();
    auto strike_victory = [&] {
        if (Rigidbody* b = rb.get()) {
            b->set_kinematic(true);
        }
        if (a) {
            a->set_bool("Jump", false);
            a->set_bool("Idle", false);
            a->set_bool("Vectory", true);
        }
    };
    // A panel already taken by a right landing is passed over, so touching it again books no
    // second leap.
    const bool used =
        std::find(UsedGlass.begin(), UsedGlass.end(), Ref<GameObject>(other)) != UsedGlass.end();
    if (other->compare_tag("Glass") && !used && !Dead && !gm->over()) {
        if (Rigidbody* b = rb.get()) {
            // Pins the racer to the panel until leap releases it.
            b->set_kinematic(true);
        }
        GameObject* steps = gm->StepsParent.get();
        // StepIndex was raised before the launch, so it already names the step landed on. If no
        // such step is found, the glass counts as wrong.
        RandomGlass* step = steps && StepIndex < steps->transform().child_count()
                                ? steps->transform().child(StepIndex)->get_component<RandomGlass>()
                                : nullptr;
        if (step && step->rightGlass.get() == other) {
            if (GameObject* wrong = step->WrongGlass.get()) {
                // With the wrong panel out of the step, racers that follow can't draw it.
                wrong->transform().set_parent(&gm->game_object());
            }
            UsedGlass.push_back(other);
            Jump(Random::range(0.75f, 1.0f));
        } else {
            // The wrong panel leaves the step too, so the next racer's draw falls on what remains.
            other->transform().set_parent(&gm->game_object());
            Loser = true;
            ++gm->LosersCount;
            if (Outline* o = outline.get()) {
                o->set_enabled(true);
            }
            // Remembered, not broken yet: the panel holds until update sees Dead.
            m_wrong_glass = other;
            // It cracks under the loser's feet.
            if (auto* r = other->get_component<MeshRenderer>()) {
                r->material().set_color("_Color", Color{0.92f, 0.95f, 1.0f, 0.75f});
            }
        }
    }
    // Once the day is won the block above is skipped, so a racer that lands on glass now cheers
    // there and books no leap.
    if (other->compare_tag("Glass") && gm->Succes) {
        strike_victory();
    }
    if (other->compare_tag("Finish")) {
        // A day that has failed ends failed: the landing is only a racer's own cheer.
        if (!gm->Failed) {
            gm->Succes = true;
        }
        strike_victory();
    }
}

// Only books the leap; a second call before it happens restarts the wait.
void RacerController::Jump(float Delay) {
    m_jump_wait = Delay;
    m_jump_pending = true;
}

void RacerController::leap() {
    GameManager_2* gm = gameManager.get();
    if (!gm) {
        return;
    }
    if (Rigidbody* b = rb.get()) {
        // Must come before the launch, since a kinematic body doesn't follow a velocity.
        b->set_kinematic(false);
    }
    if (GameObject* container = parent.get()) {
        // The leap frees the way for the next racer in the container by waking it; waking one
        // already awake changes nothing.
        const int next = transform().sibling_index() + 1;
        if (transform().parent() == container && next < container->transform().child_count()) {
            container->transform().child(next)->set_active(true);
        }
    }
    Jumping* j = launcher.get();
    const int steps = gm->StepsParent ? gm->StepsParent->transform().child_count() : 0;
    if (j) {
        // With five steps, StepIndex 0 to 3 moves on to the next step; at 4 the leap goes to
        // finalPos on an arc with a top height of 6.
        if (StepIndex < steps - 1) {
            ++StepIndex;
            j->target = random_glass_of(StepIndex);
        } else {
            j->h = 6.0f;
            j->target = gm->finalPos;
        }
    }
    if (Animator* a = animator.get()) {
        a->set_bool("Jump", true);
        a->set_bool("Idle", false);
    }
    if (j) {
        j->Launch();
    }
}

void RacerController::break_wrong_glass() {
    GameObject* glass = m_wrong_glass.get();
    if (!glass) {
        return;
    }
    // Cleared first, so the panel breaks once though update calls this in each frame while Dead is
    // set.
    m_wrong_glass.reset();
    if (auto* c = glass->get_component<Collider>()) {
        // Only the panel's own collider and renderer go off. Switching off the whole object would
        // hide the shards, which are its children.
        c->set_enabled(false);
    }
    if (auto* r = glass->get_component<MeshRenderer>()) {
        r->set_enabled(false);
    }
    // The search includes inactive children, and the shards are woken before they play.
    if (auto* shards = glass->get_component_in_children<ParticleSystem>(true)) {
        shards->game_object().set_active(true);
        shards->play();
    }
}

}  // namespace pp
