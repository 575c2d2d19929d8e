#include "game/guard/SniperScope.h"

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/guard/GuardDay.h"
#include "game/guard/TouchArea.h"

namespace pp {

namespace {
// How long before the end of this frame the primary pointer was last lifted (0 if it was not).
float lift_age(const Input& input) {
    float age = 0.0f;
    for (const InputEvent& e : input.frame_pointer_events()) {
        if (e.kind == InputEvent::Kind::PointerUp) {
            age = input.age_of(e);
        }
    }
    return age;
}
}  // namespace

void SniperScope::start() {
    if (Camera* c = cam.get()) {
        initialFOV = c->field_of_view;
    }
    InitialRotation = transform().rotation();
}

bool SniperScope::game_started() const {
    const GuardDay* d = day();
    return d && d->GameStart;
}

bool SniperScope::day_over() const {
    const GuardDay* d = day();
    return d && d->over();
}

void SniperScope::show_day(bool on) const {
    if (Text* t = day() ? day()->Day.get() : nullptr) {
        t->game_object().set_active(on);
    }
}

void SniperScope::update() {
    if (!game_started()) {
        return;
    }
    const Input& input = game_object().engine().input();
    // Closed at once, as a close with no delay would, without a new routine every frame.
    if (closes_when_over() && day_over() && !input.mouse_button(0)) {
        close();
    }
    const bool released = input.mouse_button_up(0);
    // The drag made until the finger lifts still aims, however long the frame that saw it: at a
    // few frames a second the last stretch of a drag and the lift come in the same frame.
    if ((input.mouse_button(0) || released) && aim_allowed() && !day_over()) {
        open();
        LookUp();
    }
    if (released && cam && cam->field_of_view < k_fire_below_fov) {
        fire();
    }
}

void SniperScope::open() {
    if (Camera* c = cam.get()) {
        c->field_of_view = open_fov();
    }
    if (GameObject* s = Scope.get()) {
        s->set_active(true);
    }
    if (GameObject* s = Sniper.get()) {
        s->set_active(false);
    }
    show_day(false);
}

void SniperScope::LookUp() {
    // What the area measured this frame and what it has not measured yet: the whole drag, in
    // whichever order the two run (read only the first, and the last stretch before a lift is
    // lost, which at a few frames a second is most of a drag).
    const Vec2 drag = fixedtouch ? fixedtouch->touchDist + fixedtouch->take_drag() : Vec2{0.0f};
    lookVer = drag.y * Sensitivity;
    lookHor = Sensitivity * drag.x;
    // No drag, no turn: rewriting the angles anyway would nudge the aim by their rounding.
    if (drag.x == 0.0f && drag.y == 0.0f) {
        return;
    }
    const Vec3 e = transform().local_euler_angles();
    transform().set_local_euler_angles(Vec3{e.x - lookVer, e.y + lookHor, e.z});
}

void SniperScope::fire() {
    if (day_over()) {
        return;
    }
    if (AudioSource* shot = day()->AS.get()) {
        shot->play();
    }
    RotationBeforeRecoil = transform().local_euler_angles();
    m_aim_before_recoil = transform().local_rotation();
    RaycastHit rayhit;
    bool hit_character = false;
    if (Physics::raycast(Ray{transform().position(), transform().forward()}, rayhit,
                         std::numeric_limits<float>::infinity(), CharacterLayer) &&
        rayhit.game_object) {
        bool loser = false;
        hit_character = hit(*rayhit.game_object, loser);
        if (hit_character) {
            day()->count_hit(loser);
        }
    }
    // The close counts from the lift, not from the end of the frame that saw it.
    const float since_lift = lift_age(game_object().engine().input());
    start_coroutine(CloseScope(std::max((hit_character ? 1.0f : 0.1f) - since_lift, 0.0f)));
    addRecoil();
    invoke([this] { stopRecoil(); }, 0.05f);
}

void SniperScope::addRecoil() {
    // The kick is the scope's own: drawn from the day's stream, it took numbers out from under the
    // day's picks in an order that the frame rate decided.
    const float pitch = m_recoil_random.range(1.0f, 2.0f);
    Recoil = Vec3{pitch, m_recoil_random.range(1.0f, 2.0f), 0.0f};
    transform().set_local_euler_angles(transform().local_euler_angles() + Recoil);
}

void SniperScope::stopRecoil() {
    // The very rotation, not one rebuilt from its angles: the aim comes back exactly.
    transform().set_local_rotation(m_aim_before_recoil);
}

Routine SniperScope::CloseScope(float delay) {
    const double due = Time::time() + static_cast<double>(delay);
    co_await wait_seconds(delay);
    // Held when the delay ended: a hold that began later in this frame does not count.
    const Input& input = game_object().engine().input();
    const auto since_due = static_cast<float>(Time::time() - due);
    const std::vector<float> presses = input.mouse_button_press_ages(0);
    const bool pressed_since =
        std::any_of(presses.begin(), presses.end(), [&](float age) { return age < since_due; });
    if (!input.mouse_button(0) || pressed_since) {
        close();
    }
}

void SniperScope::close() {
    if (Camera* c = cam.get()) {
        c->field_of_view = initialFOV;
    }
    transform().set_rotation(InitialRotation);
    if (GameObject* s = Sniper.get()) {
        s->set_active(true);
    }
    show_day(true);
    if (GameObject* s = Scope.get()) {
        s->set_active(false);
    }
}

}  // namespace pp
