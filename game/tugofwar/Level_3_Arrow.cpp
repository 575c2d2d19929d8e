#include "game/tugofwar/Level_3_Arrow.h"

#include <algorithm>
#include <cmath>

namespace pp {

namespace {

// The bar is this many local units long: the fill is full at that distance from its start.
constexpr float k_bar_length = 500.0f;
constexpr float k_snap_distance = 0.02f;

Vec2 xy(const Vec3& p) {
    return Vec2{p.x, p.y};
}

void show(const Ref<Image>& image, bool shown) {
    if (Image* i = image.get()) {
        i->game_object().set_active(shown);
    }
}

}  // namespace

void Level_3_Arrow::start() {
    control_script = find_object_of_type<Level_3_Conroller>();
}

void Level_3_Arrow::update() {
    // A tap is an instant push made when it was made: the frame is played up to each tap of it,
    // so the arrow is pushed, and judged in or out of the zone, where it stood at that moment.
    float frame = Time::delta_time();
    std::vector<float> taps;  // when each came, in seconds into what this frame plays
    if (Level_3_Conroller* ctl = control_script.get(); ctl && ctl->game_run && ctl->head_start > 0.0f) {
        frame += ctl->head_start;
        for (const float age : ctl->early_taps) {
            taps.push_back(ctl->head_start - age);
        }
        ctl->head_start = 0.0f;
        ctl->early_taps.clear();
    }
    for (const float age : Engine::current().input().mouse_button_press_ages(0)) {
        taps.push_back(frame - age);
    }
    float done = 0.0f;
    for (const float tap : taps) {
        const float at = std::clamp(tap, done, frame);
        advance(at - done);
        set_x(transform().local_position().x + arrow_forward_speed);
        done = at;
    }
    advance(frame - done);
    filled_bar();
    check_between_arrows();
}

void Level_3_Arrow::advance(float span) {
    constexpr float k_slice = 1.0f / 60.0f;
    if (span <= 0.0f) {
        return;
    }
    const int slices = std::max(1, static_cast<int>(std::ceil(span / k_slice - 1e-3f)));
    const float dt = span / static_cast<float>(slices);
    for (int k = 0; k < slices; ++k) {
        decrease_on_x_arrow(dt);
        if (Level_3_Conroller* ctl = control_script.get()) {
            ctl->pull(inside() ? dt : 0.0f, dt);
        }
        change_target_position(dt);
    }
}

bool Level_3_Arrow::inside() const {
    const GameObject* zone = target.get();
    if (!zone) {
        return false;
    }
    const float x = transform().local_position().x;
    const float t = zone->transform().local_position().x;
    return t - dist_between_arrows <= x && x <= t + dist_between_arrows;
}

void Level_3_Arrow::set_x(float x) {
    Vec3 p = transform().local_position();
    // Both the push and the drift come through here, so neither leaves the range; std::clamp needs
    // the minimum to be no greater than the maximum.
    p.x = std::clamp(x, min_dist_arrow, max_dist_arrow);
    transform().set_local_position(p);
}

void Level_3_Arrow::decrease_on_x_arrow(float dt) {
    set_x(transform().local_position().x - arrow_back_speed * dt);
}

void Level_3_Arrow::filled_bar() {
    Image* fill = filled_bg.get();
    GameObject* from = pos_min_arrow.get();
    if (!fill || !from) {
        return;
    }
    const float d = glm::length(xy(transform().local_position()) - xy(from->transform().local_position()));
    fill->set_fill_amount(d / k_bar_length);
}

void Level_3_Arrow::check_between_arrows() {
    GameObject* zone = target.get();
    if (!zone) {
        return;
    }
    const float x = transform().local_position().x;
    const float t = zone->transform().local_position().x;
    const float d = dist_between_arrows;
    const bool inside = this->inside();
    show(red_bg, !inside);
    show(white_bg, inside);
    if (Text* call = red_label.get()) {
        call->text = x > t + d ? "WAIT" : "TAP!";
    }
    const std::size_t colour = inside ? 1 : 0;
    if (Image* fill = filled_bg.get(); fill && colour < clrs.size()) {
        fill->color = clrs[colour];
    }
    if (Level_3_Conroller* ctl = control_script.get()) {
        ctl->can_pull = inside;
    }
}

void Level_3_Arrow::change_target_position(float dt) {
    GameObject* marker = target.get();
    const int stops = static_cast<int>(list_target_positions.size());
    if (!marker || stops == 0) {
        return;
    }
    // The stay is counted in whole: the frame that moves on to the next stop keeps its time and
    // its step, so that a stay lasts `max_time` at any frame rate.
    timer += dt;
    if (timer >= max_time) {
        timer = std::fmod(timer, max_time);
        can_move = true;
        ++actual_pos;
        if (actual_pos >= stops - 1) {
            actual_pos = 0;
        }
    }
    GameObject* stop = actual_pos >= 0 && actual_pos < stops
                           ? list_target_positions[static_cast<std::size_t>(actual_pos)].get()
                           : nullptr;
    if (!stop || !can_move) {
        return;
    }
    const Vec2 s = xy(stop->transform().local_position());
    const Vec2 m = xy(marker->transform().local_position());
    const float gap = glm::length(s - m);
    Vec2 next = s;
    if (gap <= k_snap_distance) {
        can_move = false;
    } else {
        const float step = speed_target * dt;
        if (step < gap) {
            next = m + (s - m) * (step / gap);
        }
    }
    marker->transform().set_local_position(Vec3{next.x, next.y, 0.0f});
}

}  // namespace pp
