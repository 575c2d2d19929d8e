/*
 * Runs one computer fighter as a small state machine that the player's clock drives, with no
 * update of its own. At each tick decide sends the agent after mainplayer, starts the kicking on
 * arrival and checks its own health; kick_if_due then repeats the kick while stay holds. Damage
 * goes straight into the target's health image, and each fighter finds out from its own image that
 * it has fallen.
 */
#include "game/kickfight/lvl2playerAi.h"

#include <string>

#include "engine/anim/animator.h"
#include "game/kickfight/HealthBar.h"
#include "game/kickfight/lvl2playerctr.h"
#include "game/shell/UiManager.h"

namespace pp {

namespace {
bool time_left() {
    const UiManager* ui = UiManager::instance.get();
    return ui && ui->t >= 0.0f;
}
}  // namespace

void lvl2playerAi::start() {
    m_anim = get_component<Animator>();
    if (Animator* anim = m_anim.get()) {
        anim->play("idle" + std::to_string(Random::range(1, 6)));
    }
    pc = find_object_of_type<lvl2playerctr>();
    ag = get_component<NavMeshAgent>();
    img = HealthBar::image_of(game_object());
    refresh_allplayer();
}

void lvl2playerAi::refresh_allplayer() {
    allplayer.clear();
    for (GameObject* g : GameObject::find_with_tag("Player")) {
        allplayer.emplace_back(g);
    }
}

void lvl2playerAi::decide(std::int64_t tick) {
    // A fighter that fell at tick 100 is taken away at tick 160. This stands before the die test
    // below, which would otherwise return first and leave the body there.
    if (m_fall_tick >= 0 && tick >= m_fall_tick + k_fallen_ticks) {
        // Gone from the steps that follow, not only from the next frame.
        m_fall_tick = -1;
        game_object().set_active(false);
        destroy(game_object());
        return;
    }
    if (!pc || !pc->GmRun || die || !time_left()) {
        return;
    }
    Animator* anim = m_anim.get();
    if (GameObject* target = mainplayer.get()) {
        const TargetKind& kind = kind_of(*target);
        if (const lvl2playerAi* ai = kind.ai) {
            checkdie = ai->die;
        } else if (const lvl2playerctr* player = kind.player) {
            checkdie = player->die;
        }
        if (NavMeshAgent* agent = ag.get()) {
            agent->set_destination(target->transform().position());
        }
        // findit has to be cleared first, or findplayer returns without searching. The new target
        // gets its destination on the next tick.
        if (checkdie) {
            findit = false;
            findplayer();
        } else if (ag && ag->remaining_distance_over(1.0f)) {
            stay = false;
            if (anim) {
                anim->play("run");
                anim->speed = 1.0f;
            }
        } else {
            if (!stay) {
                // Only arriving kicks at once. While stay holds, later kicks come from
                // kick_if_due, counted from this tick.
                stay = true;
                m_kick_tick = tick;
                kick();
            }
            const Vec3 d = target->transform().position() - transform().position();
            if (d.x != 0.0f || d.z != 0.0f) {
                transform().set_rotation(quat_look_rotation(Vec3{d.x, 0.0f, d.z}));
            }
        }
    } else {
        findit = false;
        findplayer();
    }
    // Tested after the turn, so a fighter whose bar is already empty still finishes this turn
    // before it falls.
    if (Image* bar = img.get(); bar && bar->fill_amount() <= 0.0f) {
        die = true;
        if (anim) {
            anim->play("die1");
        }
        // Fallen fighters stay where they fall for their last second.
        if (NavMeshAgent* agent = ag.get()) {
            agent->set_stopped(true);
        }
        m_fall_tick = tick;
    }
}

const lvl2playerAi::TargetKind& lvl2playerAi::kind_of(const GameObject& target) {
    TargetKind& k = m_target_kind;
    const ComponentsSeen now = ComponentsSeen::of(target);
    // The cached pointers hold only for the object and component list they were found on, so a
    // change in either repeats the search.
    if (!(k.seen == now)) {
        k.seen = now;
        k.ai = target.get_component<lvl2playerAi>();
        k.player = k.ai ? nullptr : target.get_component<lvl2playerctr>();
    }
    return k;
}

void lvl2playerAi::findplayer() {
    if (findit) {
        return;
    }
    findit = true;
    refresh_allplayer();
    dist = 1000.0f;
    const Vec3 here = transform().position();
    for (const Ref<GameObject>& ref : allplayer) {
        GameObject* g = ref.get();
        if (!g) {
            continue;
        }
        const float d = glm::distance(g->transform().position(), here);
        // Comparing names leaves out the fighter itself, and also any other that shares its name.
        // If nobody is closer than 1000, mainplayer stays as it was.
        if (d < dist && g->name() != name()) {
            dist = d;
            mainplayer = ref;
        }
    }
}

// A kicking that ended on its own (its target fell) clears `stay`, so that a new target already
// within reach is kicked too.
void lvl2playerAi::kick_if_due(std::int64_t tick) {
    // Kicking begun at tick 100 falls due again at 136 and 172; tick 100 is left out because
    // decide has kicked then.
    if (!stay || tick == m_kick_tick || (tick - m_kick_tick) % k_kick_ticks != 0) {
        return;
    }
    if (die || checkdie || !time_left()) {
        stay = false;
        return;
    }
    kick();
}

void lvl2playerAi::kick() {
    if (Animator* anim = m_anim.get()) {
        anim->play("kick" + std::to_string(Random::range(1, 4)), 0, 0.0f);
    }
    if (GameObject* target = mainplayer.get()) {
        const bool is_player = target->get_component<lvl2playerctr>() != nullptr;
        // The player loses less per kick than a computer fighter does, at most 0.025 of the bar
        // against 0.03.
        const float hit = is_player ? Random::range(0.005f, 0.025f) : Random::range(0.01f, 0.03f);
        if (Image* bar = HealthBar::image_of(*target)) {
            bar->set_fill_amount(bar->fill_amount() - hit);
        }
    }
    if (Animator* anim = m_anim.get()) {
        anim->speed = 2.0f;
    }
}

}  // namespace pp
