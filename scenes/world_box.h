#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"

namespace pp {

// A plain coloured box at a world position: the floors, walls and marks the levels are made of.
inline GameObject& world_box(Engine& e, const std::string& name, const Vec3& at, const Vec3& size,
                             Color color, GameObject* parent = nullptr) {
    GameObject& g = e.create_object(name, parent);
    g.transform().set_position(at);
    g.transform().set_local_scale(size);
    g.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(color));
    return g;
}

}  // namespace pp
