#pragma once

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

    // The kicking routine runs.
    bool kicking() const { return stay; }

  protected:
    void start() override;
    void update() override;

  private:
    // One turn of the frame rule; the frame runs as many as its time holds (see update).
    void decide();
    static constexpr float k_decision_tick = 1.0f / 60.0f;
    float m_decision_clock = 0.0f;
    // What the target is: a computer fighter, the player or neither. Searched again only when the
    // target or its list of components changed.
    struct TargetKind {
        ComponentsSeen seen;
        lvl2playerAi* ai = nullptr;
        lvl2playerctr* player = nullptr;
    };
    const TargetKind& kind_of(const GameObject& target);

    Routine keppkicking(int run);
    void refresh_allplayer();
    Ref<lvl2playerctr> pc;
    Ref<NavMeshAgent> ag;
    Ref<Animator> m_anim;
    bool stay = false;
    float dist = 0.0f;
    bool findit = false;
    bool checkdie = false;
    int m_kicks = 0;  // kicking routines started
    TargetKind m_target_kind;
};

}  // namespace pp
