/*
 * Drives the last level from run to result on the fixed step. The first press sets `gamerun`, and
 * the character runs forward and can be steered until a trigger tagged "win" sets `winlevel`; from
 * then on approach brings it to the boss and check_end watches both health bars. The kick loops of
 * both fighters run as coroutines beside this and act on the bars, but the outcome is decided
 * here. The `die` and `win` flags of both fighters stop those loops and keep an ending from
 * starting twice.
 */
#include "game/finalduel/endplayerctr.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/camera.h"
#include "game/finalduel/enemfight.h"
#include "game/finalduel/fighter.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {

void set_active(const Ref<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) {
        g->set_active(active);
    }
}

Image* own_health(const GameObject& player) {
    return health_image(&player, {2, 0, 0});
}

Image* boss_health(const Ref<GameObject>& boss) {
    return health_image(boss.get(), {1, 0, 0});
}

Vec3 pointer_position() {
    const Vec2 p = Engine::current().input().mouse_position();
    return Vec3{p.x, p.y, 0.0f};
}

}  // namespace

void endplayerctr::start() {
    Application::set_target_frame_rate(60);
}

void endplayerctr::kicking() {
    start_coroutine(keppkicking());
}

void endplayerctr::fixed_update() {
    const Input& input = Engine::current().input();
    const float t = Time::delta_time();
    const bool pressed = input.mouse_button_down(0);

    if (pressed && !gamerun) {
        gamerun = true;
        play_state(game_object(), "run", 1.2f);
        if (UiManager* ui = UiManager::instance.get()) {
            set_active(ui->startpanel, false);
        }
    }
    if (gamerun && !winlevel) {
        Vec3 p = transform().position();
        p.z += speedForward * t;
        transform().set_position(p);
    }
    if (input.mouse_button(0) && transform().child_count() > 0 && !winlevel) {
        steer(t, pressed);
    }
    if (winlevel) {
        approach(t);
    }
    check_end();
}

// A press resets the reference point so a new drag does not jump. With speed 7, a 0.02 s step and
// a 10-pixel drag from x = 0, the target is 10 * 0.02 * 7 = 1.4 and the lerp covers 0.14 of it,
// about 0.2 units.
void endplayerctr::steer(float t, bool pressed) {
    if (pressed) {
        presspos = pointer_position();
    }
    actualpos = pointer_position();
    const Vec3 here = transform().position();
    const float target_x = std::clamp(here.x + (actualpos.x - presspos.x) * t * speed, k_min_x, k_max_x);
    transform().set_position(lerp(here, Vec3{target_x, here.y, here.z}, std::clamp(speed * t, 0.0f, 1.0f)));
    // Each step measures only the pointer's movement since the step before.
    presspos = actualpos;
}

void endplayerctr::face_boss() {
    const Vec3 here = transform().position();
    Vec3 to = boss->transform().position() - here;
    // Height is dropped so the character stays upright, and a near-zero direction is skipped
    // because it gives no heading.
    to.y = 0.0f;
    if (glm::dot(to, to) > 1e-8f) {
        transform().set_rotation(quat_look_rotation(to));
    }
}

void endplayerctr::approach(float t) {
    if (!boss) {
        return;
    }
    const Vec3 here = transform().position();
    const Vec3 target = boss->transform().position();
    if (distance(here, target) >= k_fight_distance) {
        play_state(game_object(), "run");
        face_boss();
        transform().set_position(move_towards(here, target, k_approach_speed * t));
        return;
    }
    // `stopfolow` is still false only on the first step within range, so the panel and the boss's
    // fight start once; setting it afterwards also halts endcamfollow, leaving the camera to the
    // code below.
    if (!stopfolow) {
        set_active(fightpanel, true);
        play_state(game_object(), "idle1");
        if (enemfight* enemy = find_object_of_type<enemfight>()) {
            enemy->fight = true;
        }
    }
    stopfolow = true;
    face_boss();
    if (Camera* cam = Camera::main()) {
        Transform& c = cam->transform();
        if (campos) {
            c.set_position(move_towards(c.position(), campos->transform().position(), k_approach_speed * t));
        }
        if (look) {
            c.look_at(look->transform().position());
        }
    }
}

void endplayerctr::check_end() {
    if (!winlevel) {
        return;
    }
    enemfight* enemy = find_object_of_type<enemfight>();
    Image* theirs = boss_health(boss);
    if (enemy && theirs && theirs->fill_amount() <= 0.0f && !enemy->die) {
        enemy->die = true;
        enemy->fight = false;
        play_state(enemy->game_object(), "die1");
        kick = true;
        win = true;
        start_coroutine(winplayer());
    }
    Image* mine = own_health(game_object());
    // A fight already won stays won: when both bars run out in the same step the player's kick
    // came first, so the boss's answer does not also start the lose sequence.
    if (mine && mine->fill_amount() <= 0.0f && !die && !win) {
        if (enemy) {
            enemy->win = true;
            enemy->fight = false;
            play_state(enemy->game_object(), "win", 1.0f);
        }
        // `die` ends the player's kick loop at its next check and blocks this branch on later
        // steps.
        die = true;
        kick = true;
        start_coroutine(dieplayer());
    }
}

void endplayerctr::on_collision_enter(const Collision& collision) {
    GameObject* other = collision.game_object;
    if (!other || !other->compare_tag("food")) {
        return;
    }
    destroy(*other);
    if (Image* bar = powerbar.get()) {
        bar->set_fill_amount(bar->fill_amount() + k_food_value);
    }
}

void endplayerctr::on_trigger_enter(Collider& other) {
    if (other.game_object().compare_tag("win")) {
        winlevel = true;
    }
}

Routine endplayerctr::keppkicking() {
    // `kick` stays true during the wait, so a second call to kicking ends at once instead of
    // doubling the rate; the loop that is waiting clears it and goes on unless `die` or `win` was
    // set meanwhile.
    while (!kick && !die && !win) {
        kick = true;
        play_random_kick(game_object());
        take_health(boss_health(boss), k_kick_damage);
        co_await wait_seconds(k_kick_period);
        kick = false;
    }
}

Routine endplayerctr::winplayer() {
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->wineffet, true);
    }
    play_state(game_object(), "win", 1.0f);
    SoundManager::play_sound("win");
    co_await wait_seconds(k_end_wait);
    // The manager is looked up again because it may have gone during the seven-second wait.
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->winpanel, true);
    }
}

Routine endplayerctr::dieplayer() {
    play_state(game_object(), "die1", 1.0f);
    co_await wait_seconds(k_end_wait);
    SoundManager::play_sound("lose");
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->gameplaypanel, false);
    }
    set_active(looseobj, true);
    if (UiManager* ui = UiManager::instance.get()) {
        set_active(ui->losepanel, true);
    }
}

}  // namespace pp
