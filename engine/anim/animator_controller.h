#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace pp {

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;
    float speed = 1.0f;
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

// Moves to `to` when every condition holds; an empty `from` means from any state. The first
// transition that applies wins, so their order is their priority.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Seconds over which the poses cross-fade.
    float blend = 0.15f;
};

// The states, bool parameters and transitions an Animator plays. Shared between animators;
// build it completely before handing it out.
class AnimatorController {
  public:
    std::string name;
    // Entered when an animator starts; the first state when empty.
    std::string default_state;

    AnimatorController& add_state(std::string state_name, AnimationClipPtr clip, float speed = 1.0f);
    AnimatorController& add_bool(std::string parameter, bool default_value = false);
    AnimatorController& add_transition(AnimatorTransition transition);

    const std::vector<AnimatorState>& states() const { return m_states; }
    const std::vector<std::pair<std::string, bool>>& parameters() const { return m_parameters; }
    const std::vector<AnimatorTransition>& transitions() const { return m_transitions; }
    int state_index(std::string_view state_name) const;
    int parameter_index(std::string_view parameter) const;
    int default_state_index() const;

    // Transitions with their names looked up (unknown states or parameters are left out).
    struct Resolved {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<std::pair<int, bool>> conditions;
        float blend = 0.15f;
    };
    const std::vector<Resolved>& resolved() const;

  private:
    std::vector<AnimatorState> m_states;
    std::vector<std::pair<std::string, bool>> m_parameters;
    std::vector<AnimatorTransition> m_transitions;
    mutable std::vector<Resolved> m_resolved;
    mutable bool m_resolved_ready = false;
};

// Replaces some of a controller's clips (matched by clip name), keeping its states and
// parameters: the alternative standing poses of a crowd.
struct AnimatorOverride {
    std::string name;
    std::vector<std::pair<std::string, AnimationClipPtr>> clips;  // original clip name, replacement

    const AnimationClipPtr* find(std::string_view original) const {
        for (const auto& [k, v] : clips) {
            if (k == original) {
                return &v;
            }
        }
        return nullptr;
    }
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;
using OverridePtr = std::shared_ptr<const AnimatorOverride>;

}  // namespace pp
