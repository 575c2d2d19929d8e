#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/ui/image.h"
#include "game/kickfight/components_seen.h"

namespace pp {

class lvl2playerctr;
class Animator;

// A computer fighter: walks over the arena's navigation mesh to the nearest other fighter and
// kicks it every 0.6 s once within a metre of path, until one of them falls.
class lvl2playerAi : public Component {
  public:
    Vec3 offset{0.0f};   // declared; nothing uses it
    float speed = 0.0f;  // declared; nothing uses it
    Ref<Image> img;
    bool die = false;
    std::vector<Ref<GameObject>> allplayer;
    Ref<GameObject> mainplayer;

    // Picks the nearest fighter with another object name as `mainplayer`.
    void findplayer();

    // The kicking goes on.
    bool kicking() const { return stay; }

    // One turn of the fighter's rule at a tick of the fight's clock (sixty a second of game time,
    // run by the player's physics steps in order with them, so that a chase and its kicks end the
    // same way on a slow phone and a fast one).
    void decide(std::int64_t tick);
    // The kick that falls due at this tick while the kicking goes on, one every k_kick_ticks.
    void kick_if_due(std::int64_t tick);
    static constexpr std::int64_t k_kick_ticks = 36;  // 0.6 s
    static constexpr std::int64_t k_fallen_ticks = 60;

  protected:
    void start() override;

  private:
    // What the target is: a computer fighter, the player or neither. Searched again only when the
    // target or its list of components changed.
    struct TargetKind {
        ComponentsSeen seen;
        lvl2playerAi* ai = nullptr;
        lvl2playerctr* player = nullptr;
    };
    const TargetKind& kind_of(const GameObject& target);

    void kick();
    void refresh_allplayer();
    Ref<lvl2playerctr> pc;
    Ref<NavMeshAgent> ag;
    Ref<Animator> m_anim;
    bool stay = false;
    float dist = 0.0f;
    bool findit = false;
    bool checkdie = false;
    std::int64_t m_kick_tick = 0;   // when the kicking began
    std::int64_t m_fall_tick = -1;  // when it fell, until it is taken away
    TargetKind m_target_kind;
};

}  // namespace pp
