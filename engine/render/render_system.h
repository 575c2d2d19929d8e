#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace pp {

class MeshRenderer;
class Light;
class Environment;
class BlobShadow;
class Outline;
class ParticleSystem;
class LineRenderer;
class SkinnedMeshRenderer;
struct Frustum;

// One mesh to draw with a colour at a world pose.
struct DrawItem {
    const Mesh* mesh = nullptr;
    Mat4 model{1.0f};
    Color color{};
    float emission = 0.0f;
    bool double_sided = false;
    bool fog = true;
    // From the camera to the centre of the world bounds (transparent ones are drawn far to near).
    float distance = 0.0f;
    const Component* source = nullptr;
};

struct ShadowItem {
    Vec3 position{0.0f};
    float radius = 0.5f;
    float opacity = 0.5f;
};

inline constexpr std::size_t k_skin_color_slots = 8;

// A skinned mesh: its bones' world matrices and its colour slots live in the list's arrays.
struct SkinnedItem {
    const Mesh* mesh = nullptr;
    std::size_t first_bone = 0;
    std::size_t first_color = 0;
    std::size_t color_count = 0;
    float emission = 0.0f;
    bool fog = true;
    float distance = 0.0f;
    const Component* source = nullptr;
};

struct OutlineItem {
    const Mesh* mesh = nullptr;
    Mat4 model{1.0f};
    Color color{};
    float width = 4.0f;
    // Index into DrawList::skinned for a skinned mesh (then `model` is unused), else -1.
    int skinned = -1;
};

struct DrawList {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;  // back to front
    std::vector<ShadowItem> shadows;
    std::vector<OutlineItem> outlines;
    std::vector<SkinnedItem> skinned;
    std::vector<Mat4> bone_matrices;
    std::vector<Color> slot_colors;
    std::size_t culled = 0;
    void clear() {
        opaque.clear();
        skinned.clear();
        bone_matrices.clear();
        slot_colors.clear();
        transparent.clear();
        shadows.clear();
        outlines.clear();
        culled = 0;
    }
};

struct FrameLighting {
    Vec3 light_direction{0.3f, -0.8f, 0.5f};  // travel direction of the light
    Color light_color{1.0f, 0.96f, 0.88f, 1.0f};
    float light_intensity = 0.75f;
    Color ambient_sky{0.50f, 0.53f, 0.60f, 1.0f};
    Color ambient_ground{0.30f, 0.27f, 0.25f, 1.0f};
    bool fog = true;
    Color fog_color{0.56f, 0.80f, 0.96f, 1.0f};
    float fog_start = 25.0f;
    float fog_end = 120.0f;
};

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    Vec2 viewport{540.0f, 960.0f};
    Color background{};
    CameraClear clear = CameraClear::SolidColor;
};

struct RenderStats {
    std::size_t cameras = 0;
    std::size_t items = 0;  // meshes, skinned meshes, particles and line pieces
    std::size_t culled = 0;
    std::size_t draw_calls = 0;
    std::size_t triangles = 0;
};

// Where a draw list goes: the OpenGL renderer in a window, or a recorder in tests.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Before the frame's cameras: the screen in pixels and the share of its width and height the
    // world is drawn at (below 1 the world is drawn small and scaled up to the screen at the end).
    virtual void begin_frame(Vec2 /*screen*/, float /*world_scale*/) {}
    // The part of the screen where the world can show this frame (in pixels from the bottom left),
    // given before the cameras: the interface covers the rest with opaque colour. An empty box
    // means none of it shows.
    virtual void limit_world(const Vec2& /*min*/, const Vec2& /*max*/) {}
    virtual void draw(const CameraView& camera, const FrameLighting& lighting, const DrawList& list) = 0;
    virtual void end_frame() {}
    virtual RenderStats stats() const { return {}; }
};

// Keeps the scene's cameras, renderers and effects; advances particles with the scaled frame
// time; in a window, draws each enabled camera's view (the UI draws on top, at a later order).
// Headless runs create no GL objects: the lists and the particles work, nothing is drawn.
class RenderSystem final : public EngineSystem {
  public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    int order() const override { return 0; }
    void frame_update(float dt) override;
    void render() override;

    // The lists a camera would draw now: culled to its view, transparent items back to front.
    void build_draw_list(const Camera& camera, DrawList& out) const;
    FrameLighting lighting() const;
    CameraView camera_view(const Camera& camera) const;
    Camera* main_camera() const;
    // Enabled cameras in drawing order.
    std::vector<Camera*> cameras_in_order() const;

    // Replaces the drawing backend (tests record what would be drawn). Null restores the GL one.
    void set_backend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const { return m_backend.get(); }
    RenderStats last_stats() const { return m_stats; }
    // The share of the screen's width and height the world is drawn at, from 0.1 to 1; the
    // interface drawn after it keeps the full size.
    void set_world_scale(float scale);
    float world_scale() const { return m_world_scale; }

    // --- registration by the components (on enable / on disable) ---
    template <class T>
    void add(T& c) {
        list_of<T>().push_back(&c);
    }
    template <class T>
    void remove(T& c) {
        auto& l = list_of<T>();
        l.erase(std::remove(l.begin(), l.end(), &c), l.end());
    }
    const std::vector<MeshRenderer*>& mesh_renderers() const { return m_renderers; }
    const std::vector<ParticleSystem*>& particle_systems() const { return m_particles; }

  private:
    template <class T>
    std::vector<T*>& list_of();
    void add_skinned(const SkinnedMeshRenderer& sr, const Frustum& frustum, const Vec3& eye,
                     float tan_half_fov, DrawList& out) const;

    Engine& m_engine;
    std::vector<Camera*> m_cameras;
    std::vector<MeshRenderer*> m_renderers;
    std::vector<Light*> m_lights;
    std::vector<Environment*> m_environments;
    std::vector<BlobShadow*> m_shadows;
    std::vector<Outline*> m_outlines;
    std::vector<ParticleSystem*> m_particles;
    std::vector<LineRenderer*> m_lines;
    std::vector<SkinnedMeshRenderer*> m_skinned;
    std::unique_ptr<RenderBackend> m_backend;
    bool m_backend_failed = false;
    float m_world_scale = 1.0f;
    RenderStats m_stats;
    DrawList m_list;
};

template <>
inline std::vector<Camera*>& RenderSystem::list_of<Camera>() {
    return m_cameras;
}
template <>
inline std::vector<MeshRenderer*>& RenderSystem::list_of<MeshRenderer>() {
    return m_renderers;
}
template <>
inline std::vector<Light*>& RenderSystem::list_of<Light>() {
    return m_lights;
}
template <>
inline std::vector<Environment*>& RenderSystem::list_of<Environment>() {
    return m_environments;
}
template <>
inline std::vector<BlobShadow*>& RenderSystem::list_of<BlobShadow>() {
    return m_shadows;
}
template <>
inline std::vector<Outline*>& RenderSystem::list_of<Outline>() {
    return m_outlines;
}
template <>
inline std::vector<ParticleSystem*>& RenderSystem::list_of<ParticleSystem>() {
    return m_particles;
}
template <>
inline std::vector<LineRenderer*>& RenderSystem::list_of<LineRenderer>() {
    return m_lines;
}
template <>
inline std::vector<SkinnedMeshRenderer*>& RenderSystem::list_of<SkinnedMeshRenderer>() {
    return m_skinned;
}

// The world pose of a transform as a matrix, built the way Transform composes positions.
Mat4 world_matrix(const Transform& t);

}  // namespace pp

namespace pp::detail {

// The components' on-enable / on-disable registration with the render system.
template <class T>
void render_register(T& c, bool& registered) {
    if (!registered) {
        c.game_object().engine().template system<RenderSystem>().add(c);
        registered = true;
    }
}

template <class T>
void render_unregister(T& c, bool& registered) {
    if (registered) {
        if (auto* rs = c.game_object().engine().template find_system<RenderSystem>()) {
            rs->remove(c);
        }
        registered = false;
    }
}

}  // namespace pp::detail
