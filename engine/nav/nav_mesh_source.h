#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace pp {

class NavMeshWorld;

// Marks static geometry for the navigation mesh: the non-trigger colliders on this object and on
// its descendants (down to a descendant with a source of its own), or an explicit triangle mesh in
// the object's space. Walkable geometry is walked on where its slope allows; an obstacle only
// blocks. The mesh is built at scene load, and again at the next frame when sources change.
class NavMeshSource : public Component {
  public:
    bool walkable() const { return m_walkable; }
    void set_walkable(bool walkable);
    // Replaces the colliders as the source of triangles.
    void set_mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    bool has_mesh() const { return !m_indices.empty(); }
    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_indices; }

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    bool m_walkable = true;
    std::vector<Vec3> m_vertices;
    std::vector<std::uint32_t> m_indices;
    NavMeshWorld* m_world = nullptr;
};

}  // namespace pp
