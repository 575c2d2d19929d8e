#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"

namespace pp {

// Draws one skinned mesh whose vertices ride on bones (objects under this one): a whole
// character in one piece instead of a renderer per limb. Each vertex takes its colour from one
// of the renderer's colour slots. Hidden while disabled.
class SkinnedMeshRenderer : public Component {
  public:
    ~SkinnedMeshRenderer() override;

    const std::shared_ptr<const Mesh>& mesh() const { return m_mesh; }
    void set_mesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }
    // A cheaper mesh on the same bones, drawn instead while the renderer's bounds cover less
    // than `far_below` of the screen's height (crowds seen from afar).
    const std::shared_ptr<const Mesh>& far_mesh() const { return m_far_mesh; }
    void set_far_mesh(std::shared_ptr<const Mesh> mesh, float below = 0.14f) {
        m_far_mesh = std::move(mesh);
        far_below = below;
    }
    float far_below = 0.14f;

    // The bones in the mesh's order; each one's parent is an earlier bone or (-1) sits
    // somewhere under this renderer's object.
    void set_bones(std::vector<GameObject*> bones, std::vector<int> parents);
    const std::vector<Ref<GameObject>>& bones() const { return m_bones; }
    const std::vector<int>& bone_parents() const { return m_parents; }

    // Colour slots (skin, clothes, hair …); a vertex with a slot past the end shows white.
    std::vector<Color> colors;
    float emission = 0.0f;
    bool receive_fog = true;
    // The sphere that holds the mesh, around the first bone, in this object's units.
    float bounds_radius = 1.2f;

    // World matrices of the bones now, appended to `out`; false (nothing appended) when a bone
    // is gone.
    bool bone_matrices(std::vector<Mat4>& out) const;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    std::shared_ptr<const Mesh> m_mesh;
    std::shared_ptr<const Mesh> m_far_mesh;
    std::vector<Ref<GameObject>> m_bones;
    std::vector<int> m_parents;
    bool m_registered = false;
};

}  // namespace pp
