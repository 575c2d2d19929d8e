/*
 * Runs a bridge crossing from preview to result. At the start a coroutine draws the panels and
 * flashes the safe path, then a camera tween hands over to get_next_step(), which offers a pair.
 * From there taps drive it: choose_glass() picks a target, jump_to() moves the player, and the
 * landing callback either offers the next pair, drops the player or finishes. `game_run` gates
 * taps and steps alike, so each ending clears it.
 */
#include "game/glassbridge/Level_4_Controller.h"

#include <limits>

#include "engine/physics/physics_world.h"
#include "game/glassbridge/Level_4_Glass.h"
#include "game/glassbridge/Level_4_Timer.h"
#include "game/glassbridge/Level_4_cam.h"
#include "game/shell/SoundManager.h"

namespace pp {

namespace {

// The bridge offers this many steps, however many pairs it lists.
constexpr int k_steps = 7;

void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) {
        g->set_active(shown);
    }
}

}  // namespace

void Level_4_Controller::start() {
    cam_follow = find_object_of_type<Level_4_cam>();
    rb = get_component<Rigidbody>();
    anim = get_component<Animator>();
    mypos = transform().position();
    start_coroutine(manage_glasses(tm));
}

void Level_4_Controller::update() {
    if (!game_run || !start_game) {
        return;
    }
    Engine& e = game_object().engine();
    const Input& in = e.input();
    // Desktop test keys: win at once, draw again, skip a step.
    if (e.debug_keys()) {
        if (in.key_up("z")) {
            on_final();
        }
        if (in.key_up("g")) {
            start_coroutine(manage_glasses(tm));
        }
        if (in.key_up("k")) {
            get_next_step();
        }
    }
    // One tap is one jump: taps while in the air are not kept for later.
    if (in.mouse_button_down(0) && !m_in_air) {
        choose_glass();
    }
}

// An index past the end of `mats` leaves the panel's look as it is; a negative one is not caught
// here.
void Level_4_Controller::set_material(Level_4_Glass& glass, int index) {
    if (index >= static_cast<int>(mats.size())) {
        return;
    }
    if (auto* look = glass.get_component<MeshRenderer>()) {
        look->set_material(mats[static_cast<std::size_t>(index)]);
    }
}

// Clearing `is_active` matters as much as the look: choose_glass() refuses a panel without it, so
// after this call no listed panel can be jumped to.
void Level_4_Controller::make_all_plain() {
    for (const Ref<Level_4_Glass>& ref : list_glasses) {
        if (Level_4_Glass* glass = ref.get()) {
            set_material(*glass, 0);
            glass->is_active = false;
        }
    }
}

// Makes one panel of each pair safe and the other wrong, then previews the safe ones: each is lit
// for `seconds`, then all together for one second. With 7 pairs and 0.5 s that is 7 * 0.5 + 1 =
// 4.5 s before the camera moves.
Routine Level_4_Controller::manage_glasses(float seconds) {
    // A redraw starts the crossing over at the first pair, and the old safe panels must go or the
    // preview would light them too.
    actual_step = 0;
    list_true_glasses.clear();
    // Stops short of a last panel without a partner: 13 entries give 6 pairs, and entry 12 keeps
    // the type it had.
    for (std::size_t i = 0; i + 1 < list_glasses.size(); i += 2) {
        Level_4_Glass* first = list_glasses[i].get();
        Level_4_Glass* second = list_glasses[i + 1].get();
        if (!first || !second) {
            continue;
        }
        const bool first_breaks = Random::range(0, 2) == 1;
        first->type = first_breaks ? glass_type::wrong_glass : glass_type::true_glass;
        second->type = first_breaks ? glass_type::true_glass : glass_type::wrong_glass;
        list_true_glasses.push_back((first_breaks ? second : first)->get_component<MeshRenderer>());
    }
    const auto paint = [this](const Ref<MeshRenderer>& ref, int index) {
        if (MeshRenderer* look = ref.get(); look && index < static_cast<int>(mats.size())) {
            look->set_material(mats[static_cast<std::size_t>(index)]);
        }
    };
    for (std::size_t j = 0; j < list_true_glasses.size(); ++j) {
        paint(list_true_glasses[j], 2);
        // Putting out the previous panel keeps a single one lit; the last has no successor to do
        // this, so it is put out after the loop.
        if (j > 0) {
            paint(list_true_glasses[j - 1], 0);
        }
        co_await wait_seconds(seconds);
    }
    if (!list_true_glasses.empty()) {
        paint(list_true_glasses.back(), 0);
    }
    for (const auto& look : list_true_glasses) {
        paint(look, 2);
    }
    co_await wait_seconds(1.0f);
    for (const auto& look : list_true_glasses) {
        paint(look, 0);
    }
    cam_to_player_pos();
}

void Level_4_Controller::cam_to_player_pos() {
    GameObject* camera = my_cam.get();
    GameObject* pose = cam_pos_1.get();
    if (!camera || !pose) {
        return;
    }
    // The callback holds a Ref and tests it because the tween may finish after this component is
    // gone.
    Ref<Level_4_Controller> self = *this;
    sequence = Sequence::create();
    sequence.append(tween_move(*camera, pose->transform().position(), 1.0f).set_ease(ease))
        .join(tween_rotate(*camera, pose->transform().euler_angles(), 1.0f).set_ease(ease))
        .on_complete([self] {
            if (self) {
                self->get_next_step();
            }
        });
}

// Offers the pair at `actual_step` and then advances it, so the field holds the pair to come. At 3
// it lights entries 6 and 7 and becomes 4. `game_run` must already be true when the preview camera
// arrives, otherwise neither the start panel nor the first pair appears.
void Level_4_Controller::get_next_step() {
    if (!game_run) {
        return;
    }
    if (!show_start) {
        show_start = true;
        show(Level_4_start_panel, true);
    }
    if (Level_4_cam* follow = cam_follow.get(); follow && !follow->is_active) {
        follow->start_follow();
    }
    // Tested before a pair is offered: the seventh pair leaves the count at 7, so the landing on
    // it comes here and opens the finish instead.
    if (actual_step == k_steps) {
        active_finish = true;
        show(finish_pos, true);
        make_all_plain();
        return;
    }
    if (Animator* a = anim.get()) {
        a->play("idle_glass");
    }
    // The pair just left has to be cleared before the new one is lit, so that taps count on the
    // current pair alone.
    make_all_plain();
    for (int i = 2 * actual_step; i < 2 * actual_step + 2 && i < static_cast<int>(list_glasses.size()); ++i) {
        if (Level_4_Glass* glass = list_glasses[static_cast<std::size_t>(i)].get()) {
            set_material(*glass, 1);
            glass->is_active = true;
        }
    }
    ++actual_step;
}

void Level_4_Controller::on_success() {
    get_next_step();
}

// Panels are tested before the finish, and a hit on the glass layer ends the search even when that
// panel can't be chosen. The finish is therefore reached only by a ray that meets no glass.
void Level_4_Controller::choose_glass() {
    Camera* camera = cam.get();
    if (!camera) {
        return;
    }
    const Ray ray = camera->screen_point_to_ray(game_object().engine().input().mouse_position());
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    RaycastHit hit;
    if (Physics::raycast(ray, hit, unlimited, glass_layer)) {
        Level_4_Glass* glass = hit.game_object ? hit.game_object->get_component<Level_4_Glass>() : nullptr;
        if (!glass || !glass->is_active) {
            return;
        }
        GameObject* marker = glass->pos_jumping.get();
        if (!marker) {
            return;
        }
        if (glass->type == glass_type::true_glass) {
            jumping(marker->transform().position(), true, nullptr);
        } else {
            jumping(marker->transform().position(), false, *glass);
        }
        return;
    }
    if (Physics::raycast(ray, hit, unlimited, finish_layer) && hit.game_object) {
        const Transform& target = hit.game_object->transform();
        // Lands on the finish object's first child when it has one, otherwise on the object
        // itself.
        const Vec3 end =
            target.child_count() > 0 ? target.child(0)->transform().position() : target.position();
        show(finish_pos, false);
        Ref<Level_4_Controller> self = *this;
        jump_to(end, [self] {
            if (self) {
                self->on_final();
            }
        });
    }
}

void Level_4_Controller::jump_to(const Vec3& end, std::function<void()> landed) {
    m_in_air = true;
    Ref<Level_4_Controller> self = *this;
    tween_jump(game_object(), end, power_jump, 1, duration, false)
        .set_ease(ease)
        .on_complete([self, landed = std::move(landed)] {
            if (self) {
                // Cleared before `landed` runs, so the callback sees the player on the ground.
                // `landed` is called even if the controller is gone, which is why callers test
                // their own Ref.
                self->m_in_air = false;
            }
            landed();
        });
}

void Level_4_Controller::jumping(Vec3 vec, bool bl, Ref<Level_4_Glass> glass_sc) {
    if (Animator* a = anim.get()) {
        a->play("jump");
    }
    Ref<Level_4_Controller> self = *this;
    jump_to(vec, [self, bl, glass_sc] {
        if (!self) {
            return;
        }
        if (bl) {
            self->get_next_step();
        } else {
            self->on_player_fall(glass_sc);
        }
    });
}

void Level_4_Controller::drop_player() {
    if (Animator* a = anim.get()) {
        a->play("fall");
    }
    // A jump still in the air would hold the body up and carry it on to a panel: the fall wins.
    kill_tweens_of(game_object());
    if (Rigidbody* body = rb.get()) {
        // Must come before the push, since a kinematic body does not respond to forces.
        body->set_kinematic(false);
        body->add_force(Vec3{0.0f, -1.0f, 0.0f} * fall_power, ForceMode::Impulse);
    }
}

// Stops the countdown as well as play, so that time running out during the fall can't start a
// second loss.
void Level_4_Controller::on_player_fall(Ref<Level_4_Glass> glass_sc) {
    Debug::log("lose worng");
    start_coroutine(lose_panel_wait());
    if (auto* countdown = find_object_of_type<Level_4_Timer>()) {
        countdown->active = false;
    }
    make_all_plain();
    if (Level_4_Glass* glass = glass_sc.get()) {
        glass->shatter();
    }
    game_run = false;
    drop_player();
}

Routine Level_4_Controller::lose_panel_wait() {
    SoundManager::play_sound("hit2");
    co_await wait_seconds(4.0f);
    SoundManager::play_sound("lose");
    show(looseobj, true);
    show(lose_panel, true);
    show(InGame_Panel, false);
}

// Follow is switched off before the tween takes over the camera. The bridge breaks when that tween
// ends, 0.6 + 0.5 = 1.1 s in, well ahead of the win panel at 4 s. Without a camera or pose the
// bridge stays whole, but the win panel still comes.
void Level_4_Controller::on_final() {
    if (ParticleSystem* effect = confetti.get()) {
        effect->play();
    }
    game_run = false;
    if (Level_4_cam* follow = cam_follow.get()) {
        follow->is_active = false;
    }
    if (Animator* a = anim.get()) {
        a->play("happy");
    }
    tween_rotate(game_object(), Vec3{0.0f, 180.0f, 0.0f}, 0.5f).set_ease(ease);
    GameObject* camera = my_cam.get();
    GameObject* pose = cam_pos_finish.get();
    if (camera && pose) {
        Ref<Level_4_Controller> self = *this;
        sequence = Sequence::create();
        sequence.append(tween_move(*camera, pose->transform().position(), 0.6f).set_ease(ease))
            .append(tween_rotate(*camera, pose->transform().euler_angles(), 0.5f).set_ease(ease))
            .on_complete([self] {
                if (self) {
                    self->break_all_glasses_finish();
                }
            });
    }
    start_coroutine(win_panel_wait());
}

Routine Level_4_Controller::win_panel_wait() {
    Debug::log("wiin");
    if (auto* countdown = find_object_of_type<Level_4_Timer>()) {
        countdown->active = false;
    }
    SoundManager::play_sound("win");
    co_await wait_seconds(4.0f);
    show(win_panel, true);
    show(InGame_Panel, false);
}

// Searches by type rather than through `list_glasses`, so panels missing from that list break too.
void Level_4_Controller::break_all_glasses_finish() {
    for (Level_4_Glass* glass : game_object().engine().find_objects_of_type<Level_4_Glass>()) {
        glass->shatter();
    }
}

// Shows no panel and plays no lose sound itself: the timer that calls it does both after its own
// wait.
void Level_4_Controller::break_all_glasses_and_player_fall_timeOut() {
    // Out of time ends the run: no later tap or landing can carry on or win.
    game_run = false;
    make_all_plain();
    break_all_glasses_finish();
    // Out of time means out of the game: the finish no longer takes the player across.
    show(finish_pos, false);
    drop_player();
}

}  // namespace pp
