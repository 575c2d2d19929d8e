/*
 * Runs the tug-of-war from the moving rope to the result panel. While the contest is on, the
 * rope's z position is the score: negative favours the player's team, positive the opponents. The
 * arrow drives the rope when it is active, otherwise the controller's own update does. An edge
 * reached, a team grown too small or the clock running out all lead to one decision, which stops
 * play and starts a chain of coroutines for the knife, the fall and the panel.
 */
#include "game/tugofwar/Level_3_Conroller.h"

#include "engine/physics/rigidbody.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/tugofwar/Level_3_Arrow.h"
#include "game/tugofwar/Level_3_Character.h"

namespace pp {

namespace {

// A team loses when its list drops below this: seven members still stand, six do not.
constexpr std::size_t k_fewest_standing = 7;

void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) {
        g->set_active(shown);
    }
}

void play_state(GameObject& member, const char* state) {
    if (auto* c = member.get_component<Level_3_Character>(); c && c->anim) {
        c->anim->play(state);
    }
}

}  // namespace

void Level_3_Conroller::update() {
    if (!game_run) {
        return;
    }
    // The arrow's panel shows with the contest: it is looked for until found.
    if (!m_arrow) {
        m_arrow = find_object_of_type<Level_3_Arrow>();
    }
    const Level_3_Arrow* arrow = m_arrow.get();
    if (!arrow || !arrow->is_active_and_enabled()) {
        // An active arrow calls pull from its own update, so moving the rope here as well would
        // count the time twice. Without one, the head start is added to this frame and cleared so
        // that it is used only once.
        const float dt = Time::delta_time() + head_start;
        head_start = 0.0f;
        pull(can_pull ? dt : 0.0f, dt);
        if (!game_run) {
            return;
        }
    }
    // Two teams evenly matched would pull for ever: the clock settles it by where the rope stands.
    if (const UiManager* ui = UiManager::instance.get(); ui && ui->startcount && ui->t <= 0.0f) {
        // A rope exactly at 0 counts as a loss for the player.
        decide(transform().position().z < 0.0f);
    }
}

// Moves the rope for `seconds`, of which `pulling` were spent pulling, so `pulling` must lie
// between 0 and `seconds`. With a back speed of 2 and a forward speed of 1, 0.3 s of pulling in
// 0.5 s moves z by -0.6 + 0.2 = -0.4. A side can win only if it had some of that time, and the
// rope is stopped exactly on the edge it reaches.
void Level_3_Conroller::pull(float pulling, float seconds) {
    if (!game_run) {
        return;
    }
    const Vec3 p = transform().position();
    const float z = p.z - rope_back_speed * pulling + rope_forward_speed * (seconds - pulling);
    if (pulling > 0.0f && z <= max_dist_rope_player) {
        transform().set_position(Vec3{p.x, p.y, max_dist_rope_player});
        decide(true);
    } else if (pulling < seconds && z >= max_dist_rope_enemy) {
        transform().set_position(Vec3{p.x, p.y, max_dist_rope_enemy});
        decide(false);
    } else {
        transform().set_position(Vec3{p.x, p.y, z});
    }
}

void Level_3_Conroller::check_win() {
    if (game_run && enemies.size() < k_fewest_standing) {
        decide(true);
    }
}

void Level_3_Conroller::check_lose() {
    if (game_run && players.size() < k_fewest_standing) {
        SoundManager::play_sound("hit2");
        decide(false);
    }
}

void Level_3_Conroller::decide(bool won) {
    if (!game_run) {
        return;
    }
    // Cleared before anything else, so the result is settled once: the arrow may still call pull
    // for the rest of its frame, and those calls now return at once.
    game_run = false;
    if (UiManager* ui = UiManager::instance.get()) {
        ui->startcount = false;
    }
    Debug::log(won ? "win" : "lose");
    // The coroutine is given the losing team, so a win passes the opponents.
    start_coroutine(shoot(won ? &enemies : &players));
}

// The list is passed by pointer and read only after the waits, 0.6 s in, so it must be one of this
// component's own teams. Comparing its address also tells which side lost.
Routine Level_3_Conroller::shoot(Team* lst) {
    if (Animator* k = knife.get()) {
        k->play("knife_down");
    }
    SoundManager::play_sound("hit2");
    co_await wait_seconds(0.1f);
    show(rope, false);
    co_await wait_seconds(0.5f);
    show(panel_arrow, false);

    // The losers go over the edge, toward the gap: the player's team stands on -z, the opponents on +z.
    const bool players_lost = lst == &players;
    const float toward_gap = players_lost ? 27.0f : -27.0f;
    for (const Ref<GameObject>& ref : *lst) {
        GameObject* member = ref.get();
        if (!member) {
            continue;
        }
        const int k = Random::range(3, 6);
        play_state(*member, "fall");
        if (auto* body = member->get_component<Rigidbody>()) {
            // A kinematic body ignores forces, so it has to be released before the push.
            body->set_kinematic(false);
            // The upward part varies by member so that they don't fall in step: a roll of 3 gives
            // 27, as strong as the push toward the gap.
            body->add_force(Vec3{0.0f, 9.0f * static_cast<float>(k), toward_gap}, ForceMode::Impulse);
        }
    }
    for (const Ref<GameObject>& ref : players_lost ? enemies : players) {
        if (GameObject* member = ref.get()) {
            play_state(*member, "happy");
        }
    }
    start_coroutine(players_lost ? wait_lose() : wait_win());
}

// The cheer and confetti come at once and the panel 4 s later, about 4.6 s after the decision.
Routine Level_3_Conroller::wait_win() {
    for (const Ref<ParticleSystem>& effect : confetti) {
        if (ParticleSystem* p = effect.get()) {
            p->play();
        }
    }
    SoundManager::play_sound("win");
    co_await wait_seconds(4.0f);
    show(panel_win, true);
    show(panel_arrow, false);
}

// Here the sound waits too, so the fall plays out before the losing tune and panel arrive
// together.
Routine Level_3_Conroller::wait_lose() {
    co_await wait_seconds(4.0f);
    SoundManager::play_sound("lose");
    show(panel_lose, true);
    show(looseobj, true);
    show(panel_arrow, false);
}

}  // namespace pp
