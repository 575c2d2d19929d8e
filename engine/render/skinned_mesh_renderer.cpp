/*
 * Registers the renderer while it is enabled and turns its bones into world matrices in one pass,
 * each built on its parent's finished pose.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/render/render_system.h"
#include "engine/render/world_pose.h"

namespace pp {

// The flag makes a second call harmless when on_disable has already unregistered it.
SkinnedMeshRenderer::~SkinnedMeshRenderer() {
    detail::render_unregister(*this, m_registered);
}
void SkinnedMeshRenderer::on_enable() {
    detail::render_register(*this, m_registered);
}
void SkinnedMeshRenderer::on_disable() {
    detail::render_unregister(*this, m_registered);
}

void SkinnedMeshRenderer::set_bones(std::vector<GameObject*> bones, std::vector<int> parents) {
    m_bones.clear();
    for (GameObject* b : bones) {
        m_bones.emplace_back(b);
    }
    // Missing parents become -1 and extra ones are dropped, so bone_matrices can index both lists
    // alike.
    parents.resize(m_bones.size(), -1);
    m_parents = std::move(parents);
}

bool SkinnedMeshRenderer::bone_matrices(std::vector<Mat4>& out) const {
    // Parents come first, so each bone builds on its parent's pose instead of walking up.
    WorldPose poses[64];
    // Bones past the 64th get no matrix.
    const std::size_t n = std::min<std::size_t>(m_bones.size(), 64);
    for (std::size_t i = 0; i < n; ++i) {
        const GameObject* g = m_bones[i].get();
        if (!g) {
            return false;
        }
        const int p = m_parents[i];
        poses[i] = p >= 0 && static_cast<std::size_t>(p) < i ? poses[p].child(g->transform())
                                                             : world_pose_of(g->transform());
    }
    // Appending waits until every bone was found, which keeps `out` untouched on failure.
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(poses[i].matrix());
    }
    return true;
}

}  // namespace pp
