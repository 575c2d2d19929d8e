/*
 * Runs a contestant forward while the doll's animcor is off and draws its fate when it comes on.
 * update() moves it only while the runner's GmRun holds and it has neither died nor won;
 * stayordie() makes the draw, waits and, if die is set, shoots the contestant and removes it.
 * Running out of time sets die first and goes through the same coroutine.
 */
#include "game/redlight/aiplayer.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/lighting.h"
#include "game/redlight/PlayerController.h"
#include "game/redlight/enemCtr.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

void aiplayer::start() {
    Time::set_time_scale(1.0f);
    speed = Random::range(2.8f, 3.4f);
    ec = find_object_of_type<enemCtr>();
    pc = find_object_of_type<PlayerController>();
    m_anim = get_component<Animator>();
    m_outline = get_component<Outline>();
    m_box = get_component<BoxCollider>();
    if (m_anim) {
        m_anim->play("idle" + std::to_string(Random::range(1, 6)));
    }
}

void aiplayer::update() {
    // Each reference looked up once: this runs for every contestant every frame.
    Animator* anim = m_anim.get();
    const PlayerController* runner = pc.get();
    if (runner && runner->GmRun && !die && !win) {
        const enemCtr* doll = ec.get();
        if (doll && doll->animcor) {
            // Drawn in every red frame: the last draw is the next green phase's speed.
            speed = Random::range(3.0f, 4.0f);
            if (!onetime) {
                start_coroutine(stayordie());
            }
        } else {
            // Green again: the next red phase may draw once more.
            onetime = false;
            if (firsttime) {
                if (anim)
                    anim->play("run");
            } else {
                firsttime = true;
                // On the first start, a random animation speed and a random point in the run keep
                // the contestants from stepping in unison.
                a = Random::range(1.0f, 1.3f);
                if (anim)
                    anim->play("run", 0, Random::range(0.0f, 20.0f));
            }
            transform().translate(Vec3{0.0f, 0.0f, speed * Time::delta_time()}, Space::Self);
            if (anim)
                anim->speed = a;
        }
    }
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->t <= 0.0f && !win && !die) {
        die = true;
        start_coroutine(stayordie());
    }
}

// After a time-out die is already true, so the draw changes only the outline and the animation,
// not the fate.
Routine aiplayer::stayordie() {
    onetime = true;
    if (Random::range(1, 4) == 2) {
        die = true;
        if (auto* o = m_outline.get())
            o->set_enabled(true);
        // A contestant drawn to die keeps animating through the first wait, while the others
        // freeze at once.
        if (auto* anim = m_anim.get())
            anim->speed = 1.0f;
    } else if (auto* anim = m_anim.get()) {
        anim->speed = 0.0f;
    }
    co_await wait_seconds(Random::range(0.5f, 0.7f));
    if (auto* anim = m_anim.get())
        anim->speed = 0.0f;
    co_await wait_seconds(Random::range(0.8f, 1.5f));
    // Survivors leave here, still frozen, until update() restores the speed a on green. For the
    // others the shot comes 1.3 to 2.2 s after the draw, well inside the doll's red phase of at
    // least 4.5 s.
    if (!die) {
        co_return;
    }
    if (auto* box = m_box.get()) {
        box->set_trigger(true);
    }
    SoundManager::play_sound("fire" + std::to_string(Random::range(1, 3)));
    co_await wait_seconds(0.1f);

    SoundManager::play_sound(femal ? "hit1" : "hit2");
    if (UiManager* ui = UiManager::instance.get(); ui && ui->bloodeefect) {
        GameObject& blood = instantiate(ui->bloodeefect, &game_object());
        blood.transform().set_local_position(Vec3{0.0f, 1.3f, 0.0f});
    }
    if (auto* anim = m_anim.get()) {
        anim->play("die" + std::to_string(Random::range(1, 5)));
    }
    if (auto* o = m_outline.get())
        o->set_enabled(false);
    if (auto* anim = m_anim.get())
        anim->speed = 1.0f;
    destroy(game_object(), 7.0f);
}

void aiplayer::on_collision_enter(const Collision& collision) {
    if (collision.game_object && collision.game_object->compare_tag("win")) {
        // win keeps update() from moving it on and from letting the time-out kill it.
        win = true;
        transform().set_euler_angles(Vec3{0.0f, 180.0f, 0.0f});
        if (auto* anim = m_anim.get())
            anim->play("idle2");
    }
}

}  // namespace pp
