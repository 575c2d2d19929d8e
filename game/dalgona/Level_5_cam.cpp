/*
 * Finds the player and enemy figures by tag at start, then on a win or loss hides the figure that
 * is not needed, moves the camera to the matching pose and plays the other figure's animation when
 * the move ends.
 */
#include "game/dalgona/Level_5_cam.h"

namespace pp {

namespace {

// Takes the first tagged object that has an Animator and skips tagged ones without; with none the
// reference stays unset, and the later hide and play calls do nothing.
Ref<Animator> animator_tagged(const char* tag) {
    for (GameObject* g : Engine::current().find_with_tag(tag)) {
        if (Animator* a = g->get_component<Animator>()) {
            return a;
        }
    }
    return {};
}

void hide_figure(const Ref<Animator>& figure) {
    if (Animator* a = figure.get()) {
        a->game_object().set_active(false);
    }
}

}  // namespace

void Level_5_cam::start() {
    anim_player = animator_tagged("Player");
    anim_enemy = animator_tagged("enemy");
}

void Level_5_cam::move_to(const Ref<GameObject>& pose, void (Level_5_cam::*then)()) {
    const GameObject* target = pose.get();
    if (!target) {
        return;
    }
    // The callback runs about a second later, so it checks through this reference that the
    // component still exists.
    Ref<Level_5_cam> self = this;
    sequence = Sequence::create();
    sequence.append(tween_move(game_object(), target->transform().position(), 1.0f).set_ease(ease))
        .join(tween_rotate(game_object(), target->transform().euler_angles(), 0.5f).set_ease(ease))
        .on_complete([self, then] {
            if (Level_5_cam* cam = self.get()) {
                (cam->*then)();
            }
        });
    sequence.set_target(game_object());
}

void Level_5_cam::win_move() {
    move_to(win_cam_pos, &Level_5_cam::animate_player);
    hide_figure(anim_enemy);
}

void Level_5_cam::lose_move() {
    move_to(lose_cam_pos, &Level_5_cam::animate_enemy);
    hide_figure(anim_player);
}

void Level_5_cam::animate_player() {
    if (Animator* a = anim_player.get()) {
        a->play("happy");
    }
}

void Level_5_cam::animate_enemy() {
    if (Animator* a = anim_enemy.get()) {
        a->play("pistol");
    }
}

}  // namespace pp
