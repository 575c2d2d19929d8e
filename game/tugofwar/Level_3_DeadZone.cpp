/*
 * Takes a member out of the contest when its collider enters the trigger. The tag picks the team,
 * drop removes the member and shifts the rope speeds, and only then is the matching check called,
 * since it counts the list that drop has just shortened.
 */
#include "game/tugofwar/Level_3_DeadZone.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/tugofwar/Level_3_Character.h"

namespace pp {

namespace {
constexpr float k_speed_step = 0.25f;
constexpr float k_drop_lifetime = 4.0f;
}  // namespace

void Level_3_DeadZone::start() {
    control_script = find_object_of_type<Level_3_Conroller>();
}

void Level_3_DeadZone::on_trigger_enter(Collider& other) {
    Level_3_Conroller* ctl = control_script.get();
    // Losers thrown off after the decision can land here too; they must not change the teams or
    // start a second ending.
    if (!ctl || !ctl->game_run) {
        return;
    }
    GameObject& member = other.game_object();
    if (member.compare_tag("lvl3_pl")) {
        auto* c = member.get_component<Level_3_Character>();
        if (c && c->active) {
            // With both speeds at 2, one lost player leaves a back speed of 1.75 and a forward
            // speed of 2.25.
            drop(member, ctl->players, -k_speed_step);
            ctl->check_lose();
        }
    } else if (member.compare_tag("lvl3_enm")) {
        auto* c = member.get_component<Level_3_Character>();
        if (c && c->active) {
            drop(member, ctl->enemies, k_speed_step);
            ctl->check_win();
        }
    }
}

void Level_3_DeadZone::drop(GameObject& member, Level_3_Conroller::Team& team, float step) {
    // The caller has already checked this component and the controller, so neither is tested
    // again.
    auto* c = member.get_component<Level_3_Character>();
    c->active = false;
    if (c->anim) {
        c->anim->play("fall");
    }
    std::erase_if(team, [&member](const Ref<GameObject>& m) { return m.get() == &member; });
    if (auto* body = member.get_component<Rigidbody>()) {
        body->set_kinematic(false);
    }
    // Off the rope, so that it falls on its own instead of being carried back out of the gap.
    member.transform().set_parent(nullptr, true);
    Level_3_Conroller& ctl = *control_script;
    ctl.rope_back_speed += step;
    ctl.rope_forward_speed -= step;
    destroy(member, k_drop_lifetime);
}

}  // namespace pp
