/*
 * Connects lights, environments, blob shadows, outlines and mesh renderers to the render system.
 * All follow one pattern: enabling registers the component, while disabling and destruction both
 * unregister it, with `m_registered` handed to the helper each time.
 */
#include "engine/core/game_object.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace pp {

Light::~Light() {
    detail::render_unregister(*this, m_registered);
}
void Light::on_enable() {
    detail::render_register(*this, m_registered);
}
void Light::on_disable() {
    detail::render_unregister(*this, m_registered);
}

Environment::~Environment() {
    detail::render_unregister(*this, m_registered);
}
void Environment::on_enable() {
    detail::render_register(*this, m_registered);
}
void Environment::on_disable() {
    detail::render_unregister(*this, m_registered);
}

BlobShadow::~BlobShadow() {
    detail::render_unregister(*this, m_registered);
}
void BlobShadow::on_enable() {
    detail::render_register(*this, m_registered);
}
void BlobShadow::on_disable() {
    detail::render_unregister(*this, m_registered);
}

Outline::~Outline() {
    detail::render_unregister(*this, m_registered);
}
void Outline::on_enable() {
    detail::render_register(*this, m_registered);
}
void Outline::on_disable() {
    detail::render_unregister(*this, m_registered);
}

MeshRenderer::~MeshRenderer() {
    detail::render_unregister(*this, m_registered);
}
void MeshRenderer::on_enable() {
    detail::render_register(*this, m_registered);
}
void MeshRenderer::on_disable() {
    detail::render_unregister(*this, m_registered);
}

// The first call replaces the material with this renderer's own clone, or a default one if there
// was none, so edits do not reach others sharing the original. Later calls return that same
// object. Calling this merely to read still makes the clone.
Material& MeshRenderer::material() {
    if (!m_owns_material) {
        m_material = m_material ? m_material->clone() : std::make_shared<Material>();
        m_owns_material = true;
    }
    return *m_material;
}

}  // namespace pp
