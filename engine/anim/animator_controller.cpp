/*
 * Collects states, bool parameters and transitions by name, then turns the transitions into index
 * form. The builder calls append and mark the resolved list stale, and resolved() rebuilds it on
 * its next call through the two name lookups. Transition names are checked only there, so a
 * transition may be added before the states and parameters it mentions.
 */
#include "engine/anim/animator_controller.h"

namespace pp {

AnimatorController& AnimatorController::add_state(std::string state_name, AnimationClipPtr clip,
                                                  float speed) {
    m_states.push_back(AnimatorState{std::move(state_name), std::move(clip), speed});
    m_resolved_ready = false;
    return *this;
}

AnimatorController& AnimatorController::add_bool(std::string parameter, bool default_value) {
    m_parameters.emplace_back(std::move(parameter), default_value);
    m_resolved_ready = false;
    return *this;
}

AnimatorController& AnimatorController::add_transition(AnimatorTransition transition) {
    m_transitions.push_back(std::move(transition));
    m_resolved_ready = false;
    return *this;
}

// The first of several namesakes wins, so a later one can be reached only by index; -1 means not
// found.
int AnimatorController::state_index(std::string_view state_name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].name == state_name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::parameter_index(std::string_view parameter) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].first == parameter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only an empty controller gives -1; a default name that matches no state falls back to state 0.
int AnimatorController::default_state_index() const {
    if (m_states.empty()) {
        return -1;
    }
    const int i = default_state.empty() ? 0 : state_index(default_state);
    return i < 0 ? 0 : i;
}

const std::vector<AnimatorController::Resolved>& AnimatorController::resolved() const {
    if (m_resolved_ready) {
        return m_resolved;
    }
    m_resolved.clear();
    for (const AnimatorTransition& t : m_transitions) {
        Resolved r;
        // An empty name becomes -1, which is also what an unknown name gives, so the check below
        // tests the name itself to tell them apart.
        r.from = t.from.empty() ? -1 : state_index(t.from);
        r.to = state_index(t.to);
        r.blend = t.blend;
        bool ok = r.to >= 0 && (t.from.empty() || r.from >= 0);
        for (const AnimatorCondition& c : t.conditions) {
            const int p = parameter_index(c.parameter);
            if (p < 0) {
                ok = false;
                break;
            }
            r.conditions.emplace_back(p, c.value);
        }
        if (ok) {
            m_resolved.push_back(std::move(r));
        }
    }
    m_resolved_ready = true;
    return m_resolved;
}

}  // namespace pp
