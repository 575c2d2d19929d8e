/*
 * Ends a jump by flipping two Animator flags when the JumpEnd event fires; the handler holds a
 * Ref, so an event after this component is gone does nothing.
 */
#include "game/guard/AnimationEvents.h"

#include "engine/anim/animator.h"

namespace pp {

void AnimationEvents::start() {
    animator = get_component<Animator>();
    if (Animator* a = animator.get()) {
        Ref<AnimationEvents> self = *this;
        a->add_event_handler("JumpEnd", [self] {
            if (AnimationEvents* e = self.get())
                e->JumpEnd();
        });
    }
}

void AnimationEvents::JumpEnd() {
    if (Animator* a = animator.get()) {
        a->set_bool("Jump", false);
        a->set_bool("Idle", true);
    }
}

}  // namespace pp
