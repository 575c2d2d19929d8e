#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vec.h"

namespace pp {

class NavMeshAgent;
class NavMeshSource;
struct NavMeshWorldImpl;

// How the navigation mesh is cut out of the walkable geometry.
struct NavMeshBuildSettings {
    float agent_radius = 0.4f;      // the mesh keeps this far from walls and obstacles
    float agent_height = 1.8f;      // ceilings lower than this are not walked under
    float agent_max_climb = 0.4f;   // steps up to this height are walked over
    float agent_max_slope = 45.0f;  // degrees
    float cell_size = 0.2f;         // horizontal resolution of the build
    float cell_height = 0.1f;
};

// The navigation mesh of the loaded scene (Recast) and the crowd that walks on it (Detour). Agents
// move in the frame update, after the components' update.
class NavMeshWorld : public EngineSystem {
  public:
    explicit NavMeshWorld(Engine& engine);
    ~NavMeshWorld() override;
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    int order() const override { return 50; }
    void frame_update(float dt) override;
    // A game that keeps its own clock steps the crowd itself, one step of k_crowd_step at a
    // time, in order with its other work; the frame then leaves the crowd alone.
    void set_stepped_by_game(bool by_game) { m_stepped_by_game = by_game; }
    bool stepped_by_game() const { return m_stepped_by_game; }
    void step_crowd();
    static constexpr double k_crowd_step = 1.0 / 60.0;
    void scene_loaded(int build_index) override;

    const NavMeshBuildSettings& settings() const { return m_settings; }
    // Takes effect at the next build; the scene builder sets them before its sources wake.
    void set_settings(const NavMeshBuildSettings& settings);

    // Builds the mesh from the active sources now. False, with a logged reason, when there is no
    // walkable geometry or the build fails; agents then stand still.
    bool build();
    bool has_mesh() const;
    int polygon_count() const;

    // The nearest point of the mesh to `point`, within `max_distance`.
    bool sample_position(const Vec3& point, Vec3& nearest,
                         float max_distance = std::numeric_limits<float>::infinity()) const;
    // The corners of the shortest path between two points placed on the mesh, both ends
    // included; false when there is no mesh. A path to an unreachable point ends as close as it gets.
    bool find_path(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

    std::size_t agent_count() const { return m_agents.size(); }
    Engine& engine() const { return *m_engine; }

  private:
    friend class NavMeshAgent;
    friend class NavMeshSource;
    void add_agent(NavMeshAgent& agent);
    void remove_agent(NavMeshAgent& agent);
    void apply_destination(NavMeshAgent& agent);
    float remaining_distance(const NavMeshAgent& agent) const;
    bool remaining_distance_over(const NavMeshAgent& agent, float distance) const;
    // True when the straight line to the end of the agent's path is longer than `distance`, and
    // so the path too; false says nothing.
    bool line_over(const NavMeshAgent& agent, float distance) const;
    Vec3 agent_velocity(const NavMeshAgent& agent) const;
    bool agent_on_mesh(const NavMeshAgent& agent) const;
    void reset_agent(NavMeshAgent& agent);
    bool warp_agent(NavMeshAgent& agent, const Vec3& position);
    void add_source(NavMeshSource& source);
    void remove_source(NavMeshSource& source);
    void sources_changed() { m_dirty = true; }
    void ensure_crowd();
    void rebuild_if_needed();

    Engine* m_engine;
    NavMeshBuildSettings m_settings;
    std::vector<NavMeshAgent*> m_agents;  // registration order
    bool m_dirty = false;
    void advance(float dt);
    static constexpr int k_max_crowd_steps = 12;
    double m_crowd_clock = 0.0;  // frame time not yet stepped
    bool m_stepped_by_game = false;
    std::unique_ptr<NavMeshWorldImpl> m_impl;
};

}  // namespace pp
