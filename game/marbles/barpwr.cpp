#include "game/marbles/barpwr.h"

#include <algorithm>

#include "game/marbles/lvl5cammove.h"
#include "game/marbles/lvl5marbleinstant.h"
#include "game/shell/UiManager.h"

namespace pp {

void barpwr::start() {
    img = get_component<Image>();
    Time::set_time_scale(1.0f);
}

void barpwr::sweep(float& at, bool& back, float step) const {
    const float fill = std::clamp(at / powertime, 0.0f, 1.0f);
    if (fill >= 0.0f && back) {
        at -= step;
        if (at / powertime <= 0.0f) {
            back = false;
        }
    } else if (fill <= 1.0f && !back) {
        at += step;
        if (at / powertime >= 1.0f) {
            back = true;
            at = powertime;
        }
    }
}

void barpwr::update() {
    Image* fill_image = img.get();
    if (stop || !fill_image) {
        return;
    }
    m_swept_frame = Engine::current().frame_count();
    m_swept_from = timeat;
    m_swept_back = backtoback;
    m_swept_step = 0.35f * Time::delta_time();
    sweep(timeat, backtoback, m_swept_step);
    fill_image->set_fill_amount(timeat / powertime);
    if (RectTransform* marker = rec.get()) {
        marker->set_anchored_position(
            Vec2{fill_image->fill_amount() * k_track, marker->anchored_position().y});
    }
}

void barpwr::multicoins(float age) {
    GameObject* marble = GameObject::find_one_with_tag("marble");
    if (marble) {
        rig = marble->get_component<Rigidbody>();
    }
    lvl5marbleinstant* spawner = find_object_of_type<lvl5marbleinstant>();
    if (stop || (spawner && (spawner->win || spawner->lose))) {
        return;
    }
    // Only once the start panel is gone and while the clock runs: no throw from under a panel.
    if (const UiManager* ui = UiManager::instance.get(); !ui || !ui->startcount) {
        return;
    }
    // Between a marble coming to rest and the spawner's next frame no marble waits; the body
    // still held is the one at rest, and throwing it again would freeze the bar for good.
    Rigidbody* body = rig.get();
    if (!marble || !body) {
        return;
    }
    stop = true;
    // A throw made inside this frame's sweep is judged, and shown, where the marker stood then.
    const float frame = Time::delta_time();
    if (age > 0.0f && frame > 0.0f && m_swept_frame == Engine::current().frame_count()) {
        float at = m_swept_from;
        bool back = m_swept_back;
        sweep(at, back, m_swept_step * std::max(0.0f, 1.0f - age / frame));
        timeat = at;
        backtoback = back;
        if (Image* fill_image = img.get()) {
            fill_image->set_fill_amount(timeat / powertime);
            if (RectTransform* marker = rec.get()) {
                marker->set_anchored_position(
                    Vec2{fill_image->fill_amount() * k_track, marker->anchored_position().y});
            }
        }
    }
    const float x = rec ? rec->anchored_position().x : 0.0f;
    // Inside the green band the throw leans the way the marker is off the band's middle line: only
    // a throw close to the line holds the hole.
    Vec3 force{(x - k_aim) * k_lean, 100.0f, 1000.0f};
    if (x < 264.0f) {
        force = Vec3{static_cast<float>(Random::range(-149, -99)), 100.0f,
                     static_cast<float>(Random::range(800, 1050))};
    } else if (x > 396.0f) {
        force = Vec3{static_cast<float>(Random::range(100, 150)), 100.0f,
                     static_cast<float>(Random::range(800, 1050))};
    }
    body->set_kinematic(false);
    body->add_force(force, ForceMode::Force);
    if (lvl5cammove* cam = find_object_of_type<lvl5cammove>()) {
        cam->followmbl = true;
    }
}

}  // namespace pp
