/*
 * Holds the walkable flag and optional triangles of a navigation source, and tells the
 * NavMeshWorld it joined on enable whenever either changes. Changes made before the first enable
 * are just stored, since there is no world to notify.
 */
#include "engine/nav/nav_mesh_source.h"

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_world.h"

namespace pp {

void NavMeshSource::set_walkable(bool walkable) {
    m_walkable = walkable;
    if (m_world) {
        m_world->sources_changed();
    }
}

void NavMeshSource::set_mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    std::vector<std::uint32_t> kept;
    // Each triangle is kept or dropped whole, so the indices stay in groups of three. One or two
    // leftover indices at the end never form a triangle.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] < vertices.size() && indices[i + 1] < vertices.size() &&
            indices[i + 2] < vertices.size()) {
            kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
    }
    if (kept.size() != indices.size()) {
        if (Engine* e = Engine::current_or_null()) {
            // Adding 2 rounds up, so 7 valid indices keep 6 and report 1 dropped.
            e->log().warning(type_name() + " on \"" + name() +
                             "\": " + std::to_string((indices.size() - kept.size() + 2) / 3) +
                             " triangles with an index out of range were dropped");
        }
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(kept);
    if (m_world) {
        m_world->sources_changed();
    }
}

void NavMeshSource::on_enable() {
    m_world = &game_object().engine().system<NavMeshWorld>();
    m_world->add_source(*this);
}

void NavMeshSource::on_disable() {
    if (m_world) {
        m_world->remove_source(*this);
    }
}

}  // namespace pp
