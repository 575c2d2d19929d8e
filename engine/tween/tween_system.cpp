/*
 * Advances the registered tweens by the frame time and drops those that are killed or taken over
 * by a sequence. Each update moves elapsed, lets go_to() write the value, then runs completions.
 * Callbacks may create or kill tweens meanwhile, so additions wait in a second list and kills only
 * set a flag until the sweep at the end.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>

#include "engine/tween/tween_core.h"

namespace pp {

namespace {
constexpr double k_end_slack = 1e-6;
}

void TweenSystem::add(std::shared_ptr<detail::TweenCore> tween) {
    if (!tween || tween->registered) {
        // The flag keeps a tween from being listed twice and so advanced twice per frame.
        return;
    }
    tween->registered = true;
    // Tweens made by a completion callback start with the next update.
    if (m_updating) {
        m_added_while_updating.push_back(std::move(tween));
    } else {
        m_tweens.push_back(std::move(tween));
    }
}

void TweenSystem::frame_update(float dt) {
    m_updating = true;
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        // Held here so a callback that drops the last handle cannot free it mid-update.
        const std::shared_ptr<detail::TweenCore> t = m_tweens[i];
        if (t->killed || t->nested) {
            continue;
        }
        if (!t->alive()) {
            // Ends silently: no completion runs when a target is gone.
            t->killed = true;
            continue;
        }
        if (!t->playing || t->complete) {
            continue;
        }
        t->elapsed += static_cast<double>(dt);
        const double total = t->total();
        const bool finished = !t->infinite() && t->elapsed >= total - k_end_slack;
        // Clamped so that a long frame does not leave elapsed beyond the end.
        if (finished) {
            t->elapsed = total;
        }
        t->go_to(t->elapsed);
        // Checked again because go_to() runs user code, such as a float setter, that may have
        // killed or completed the tween.
        if (t->killed || !finished || t->complete) {
            continue;
        }
        t->complete = true;
        t->playing = false;
        t->run_completions();
        // A completion that restarted the tween keeps it alive.
        if (t->auto_kill && t->complete) {
            t->killed = true;
        }
    }
    m_updating = false;
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(),
                                  [](const auto& t) {
                                      if (t->killed || t->nested) {
                                          t->registered = false;
                                          return true;
                                      }
                                      return false;
                                  }),
                   m_tweens.end());
    for (auto& t : m_added_while_updating) {
        m_tweens.push_back(std::move(t));
    }
    m_added_while_updating.clear();
}

// Paused tweens and completed ones kept with auto kill off are counted too.
std::size_t TweenSystem::active_count() const {
    std::size_t n = 0;
    for (const auto* list : {&m_tweens, &m_added_while_updating}) {
        n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(), [](const auto& t) {
            return !t->killed && !t->nested && t->alive();
        }));
    }
    return n;
}

int TweenSystem::kill_all_of(const GameObject& target, bool complete) {
    int n = 0;
    for (const auto* list : {&m_tweens, &m_added_while_updating}) {
        // Completions may add tweens and reallocate the list, so a copy is walked.
        const auto copy = *list;
        for (const auto& t : copy) {
            if (!t->killed && !t->nested && t->targets(target)) {
                Tween(t).kill(complete);
                ++n;
            }
        }
    }
    return n;
}

// Runs no completions; the entries leave the list in the next frame_update().
void TweenSystem::kill_all() {
    for (auto& t : m_tweens) {
        t->killed = true;
    }
    for (auto& t : m_added_while_updating) {
        t->killed = true;
    }
}

}  // namespace pp
