#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace pp {

// Draws a mesh with a material at its object's pose. Hidden while disabled.
class MeshRenderer : public Component {
  public:
    ~MeshRenderer() override;

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : m_mesh(std::move(mesh)), m_material(std::move(material)) {}

    const std::shared_ptr<const Mesh>& mesh() const { return m_mesh; }
    void set_mesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }

    // This renderer's own material: a copy of the shared one is made the first time it is asked
    // for, so changing it (its "_Color") changes this renderer only.
    Material& material();
    // The material as assigned, possibly shared with other renderers.
    const std::shared_ptr<Material>& shared_material() const { return m_material; }
    // Assigns a material, shared with whoever else holds it.
    void set_material(std::shared_ptr<Material> material) {
        m_material = std::move(material);
        m_owns_material = false;
    }
    void set_shared_material(std::shared_ptr<Material> material) { set_material(std::move(material)); }

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    std::shared_ptr<const Mesh> m_mesh;
    std::shared_ptr<Material> m_material;
    bool m_owns_material = false;
    bool m_registered = false;
};

}  // namespace pp
