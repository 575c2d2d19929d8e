/*
 * Turns the registered scene components into a culled and sorted draw list for each camera, and
 * hands it to a backend once a frame. The render step makes the backend on first need, opens the
 * frame, then rebuilds one shared list per live camera and draws it with that camera's view and
 * the scene's lighting. List items point at meshes and components instead of owning them, so a
 * list is good only while those objects live. Skinned items also hold offsets into the list's bone
 * and colour arrays, and outlines refer to skinned items by index, so skinned meshes must be
 * gathered before outlines.
 */
#include "engine/render/render_system.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gl/gl_renderer.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/signal_palette.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/render/world_pose.h"

namespace pp {

namespace {}  // namespace

// Six clip planes taken from the rows of a view-projection matrix, with their normals pointing
// inwards. A point is inside when -w <= x <= w, and likewise for y and z, which gives the sums and
// differences of the last row with the others. With the identity matrix planes[0] is (1, 0, 0, 1),
// so x = -1 lies on it and larger x is inside.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 r0 = row(0);
        const Vec4 r1 = row(1);
        const Vec4 r2 = row(2);
        const Vec4 r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        // Unit normals make the plane value a distance in world units, which sphere_outside
        // compares with a radius. A plane with no normal is left alone to avoid dividing by zero.
        for (Vec4& p : planes) {
            const float len = glm::length(Vec3(p));
            if (len > 0.0f) {
                p /= len;
            }
        }
    }
    // True only when the whole sphere lies behind a single plane. A sphere just past a corner of
    // the view can pass all six tests and be kept, which costs a draw but never hides something
    // visible.
    bool sphere_outside(const Vec3& c, float r) const {
        for (const Vec4& p : planes) {
            if (glm::dot(Vec3(p), c) + p.w < -r) {
                return true;
            }
        }
        return false;
    }
};

namespace {

// Centre and radius of a mesh's bounds under a world matrix.
void world_sphere(const Mesh& mesh, const Mat4& model, Vec3& centre, float& radius) {
    centre = Vec3(model * Vec4(mesh.bounds_center(), 1.0f));
    // The longest axis decides, so the sphere still holds the mesh under uneven scale. A 1 x 1 x 1
    // box scaled by (1, 2, 1) gets a radius of 0.866 * 2, about 1.73.
    const float s =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    radius = glm::length(mesh.bounds_max() - mesh.bounds_min()) * 0.5f * s;
}

// The flake and shard are built on first use and kept for the rest of the run, because draw items
// store a bare pointer to the mesh returned here.
const Mesh& particle_mesh(ParticleShape shape) {
    static const std::shared_ptr<Mesh> flake = Mesh::box({1.0f, 0.08f, 0.65f});
    static const std::shared_ptr<Mesh> shard = Mesh::frustum(0.5f, 0.0f, 1.0f, 3);
    switch (shape) {
        case ParticleShape::Cube:
            return *Mesh::unit_box();
        case ParticleShape::Flake:
            return *flake;
        case ParticleShape::Shard:
            return *shard;
    }
    return *Mesh::unit_box();
}

}  // namespace

Mat4 world_matrix(const Transform& t) {
    return world_pose_of(t).matrix();
}

RenderSystem::RenderSystem(Engine& engine) : m_engine(engine) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::frame_update(float dt) {
    // Indexing: an effect's simulation never adds or removes effects, but stay safe anyway.
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        m_particles[i]->simulate(dt);
    }
}

// Clearing the failure flag lets render try to make a GL backend again when the one given is null.
void RenderSystem::set_backend(std::unique_ptr<RenderBackend> backend) {
    m_backend = std::move(backend);
    m_backend_failed = false;
}

// Only the first registered light and the first registered environment count; both loops stop
// after one pass. Without one, the defaults of FrameLighting stay.
FrameLighting RenderSystem::lighting() const {
    FrameLighting l;
    for (const Light* light : m_lights) {
        l.light_direction = light->transform().forward();
        l.light_color = light->color;
        l.light_intensity = light->intensity;
        break;
    }
    for (const Environment* env : m_environments) {
        l.ambient_sky = env->ambient_sky;
        l.ambient_ground = env->ambient_ground;
        l.fog = env->fog;
        l.fog_color = env->fog_color;
        l.fog_start = env->fog_start;
        l.fog_end = env->fog_end;
        break;
    }
    return l;
}

CameraView RenderSystem::camera_view(const Camera& camera) const {
    CameraView v;
    v.view = camera.view_matrix();
    v.projection = camera.projection_matrix();
    v.position = camera.transform().position();
    v.viewport = m_engine.screen_size();
    v.background = camera.background;
    v.clear = camera.clear_flags;
    return v;
}

// A live camera tagged MainCamera wins, then the first live camera of any tag. Null means that
// none is left.
Camera* RenderSystem::main_camera() const {
    for (Camera* c : m_cameras) {
        if (c->game_object().compare_tag("MainCamera") && !c->game_object().is_destroying()) {
            return c;
        }
    }
    for (Camera* c : m_cameras) {
        if (!c->game_object().is_destroying()) {
            return c;
        }
    }
    return nullptr;
}

std::vector<Camera*> RenderSystem::cameras_in_order() const {
    std::vector<Camera*> out;
    for (Camera* c : m_cameras) {
        if (!c->game_object().is_destroying()) {
            out.push_back(c);
        }
    }
    // Higher depth draws later. The stable sort keeps cameras of equal depth in registration
    // order, so their overlap does not change between frames.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void RenderSystem::build_draw_list(const Camera& camera, DrawList& out) const {
    out.clear();
    const Vec3 eye = camera.transform().position();
    const Mat4 view_proj = camera.projection_matrix() * camera.view_matrix();
    const Frustum frustum(view_proj);

    // Takes its own copy of the item, fills in the distance and files it by transparency. Culled
    // items are counted here, so callers need only set the mesh, pose and look.
    auto push = [&](DrawItem item, bool transparent) {
        Vec3 c;
        float r = 0.0f;
        world_sphere(*item.mesh, item.model, c, r);
        if (frustum.sphere_outside(c, r)) {
            ++out.culled;
            return;
        }
        item.distance = glm::length(c - eye);
        (transparent ? out.transparent : out.opaque).push_back(item);
    };

    for (const MeshRenderer* mr : m_renderers) {
        const Mesh* mesh = mr->mesh().get();
        if (!mesh || mesh->indices.empty() || mr->game_object().is_destroying()) {
            continue;
        }
        const Material* mat = mr->shared_material().get();
        static const Material k_default;
        if (!mat) {
            mat = &k_default;
        }
        DrawItem item;
        item.mesh = mesh;
        item.model = world_matrix(mr->transform());
        // The palette swaps the colour on its way into the list, so the material keeps its own.
        // Particles and lines below take their colours unswapped.
        item.color = drawn_colour(m_engine, mat->color);
        item.emission = mat->emission;
        item.double_sided = mat->double_sided;
        item.fog = mat->receive_fog;
        item.source = mr;
        push(item, mat->is_transparent());
    }

    // The factor turns degrees into radians, and the clamp keeps the half angle below 90 degrees,
    // where the tangent has no bound. A 60 degree view gives tan(30), about 0.577.
    const float tan_half_fov =
        std::tan(0.5f * std::clamp(camera.field_of_view, 0.01f, 179.0f) * 0.01745329252f);
    for (const SkinnedMeshRenderer* sr : m_skinned) {
        add_skinned(*sr, frustum, eye, tan_half_fov, out);
    }

    for (const ParticleSystem* ps : m_particles) {
        const ParticleSettings& s = ps->settings;
        const Mesh& mesh = particle_mesh(s.shape);
        for (const Particle& p : ps->particles()) {
            // A particle without a positive lifetime counts as fully aged, which also avoids the
            // division.
            const float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Goes from the full size at birth to end_size times it at the end: with end_size 0.5,
            // a half-aged particle has 0.75 of its size.
            const float size = p.size * (1.0f + (s.end_size - 1.0f) * life);
            DrawItem item;
            item.mesh = &mesh;
            item.model = glm::translate(Mat4(1.0f), p.position) *
                         glm::mat4_cast(quat_angle_axis(p.angle, p.spin_axis)) *
                         glm::scale(Mat4(1.0f), Vec3{size});
            item.color = p.color;
            // Transparent particles fade over the last 30% of their life: at 0.85 the alpha is
            // multiplied by 0.15 / 0.3 = 0.5. Opaque ones keep their alpha.
            if (s.transparent && life > 0.7f) {
                item.color.a *= (1.0f - life) / 0.3f;
            }
            item.emission = s.emission;
            item.double_sided = s.shape == ParticleShape::Flake;
            item.source = ps;
            push(item, s.transparent);
        }
    }

    for (const LineRenderer* line : m_lines) {
        const std::vector<Vec3> pts = line->world_points();
        // One stretched box per pair of neighbouring points. Writing i + 1 < size keeps an empty
        // list from wrapping the unsigned count round.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec3 d = pts[i + 1] - pts[i];
            const float len = glm::length(d);
            // Points this close give no usable direction, and the division below would blow up.
            if (len < 1e-5f) {
                continue;
            }
            const Vec3 dir = d / len;
            // A nearly vertical piece is almost parallel to the up vector, which would leave its
            // roll undefined, so it takes another reference.
            const Quat rot = quat_look_rotation(dir, std::abs(dir.y) > 0.99f ? vec3::forward : vec3::up);
            DrawItem item;
            item.mesh = Mesh::unit_box().get();
            // The box sits at the midpoint with its length along its local z axis, the one the
            // look rotation turns onto the line.
            item.model = glm::translate(Mat4(1.0f), (pts[i] + pts[i + 1]) * 0.5f) * glm::mat4_cast(rot) *
                         glm::scale(Mat4(1.0f), Vec3{line->width, line->width, len});
            item.color = line->color;
            item.emission = line->emission;
            item.fog = false;
            item.source = line;
            push(item, line->color.a < 1.0f);
        }
    }

    // Blending needs what lies behind to be drawn first. Opaque items stay in the order they were
    // gathered.
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    for (const BlobShadow* bs : m_shadows) {
        if (bs->game_object().is_destroying()) {
            continue;
        }
        const Vec3 p = bs->transform().position();
        ShadowItem s;
        s.radius = bs->radius * std::abs(bs->transform().lossy_scale().x);
        s.opacity = bs->opacity;
        // NaN stands for an unknown ground height: the disc then sits just above the object's own
        // position at full size and opacity.
        if (std::isnan(bs->ground_y)) {
            s.position = {p.x, p.y + 0.02f, p.z};
        } else {
            // Higher above the ground the disc shrinks and fades.
            const float height = std::max(0.0f, p.y - bs->ground_y);
            // At a height of 2 the factor is 1 - 0.24 = 0.76; from about 5.8 upwards it stays at
            // 0.3, so the disc never vanishes with height alone.
            const float k = std::clamp(1.0f - height * 0.12f, 0.3f, 1.0f);
            s.position = {p.x, bs->ground_y + 0.02f, p.z};
            s.radius *= k;
            s.opacity *= k;
        }
        // Tested after the shrinking, with the final radius. Shadows dropped here are not added to
        // the culled count.
        if (frustum.sphere_outside(s.position, s.radius)) {
            continue;
        }
        out.shadows.push_back(s);
    }

    for (const Outline* o : m_outlines) {
        if (o->game_object().is_destroying()) {
            continue;
        }
        for (const SkinnedMeshRenderer* sr :
             o->game_object().get_components_in_children<SkinnedMeshRenderer>()) {
            if (!sr->is_active_and_enabled()) {
                continue;
            }
            // Its rim goes with its mesh: one culled out of view has none to show.
            int index = -1;
            // Matches by source pointer, as add_skinned may have skipped the renderer or left it
            // out of view.
            for (std::size_t k = 0; k < out.skinned.size(); ++k) {
                if (out.skinned[k].source == sr) {
                    index = static_cast<int>(k);
                    break;
                }
            }
            if (index < 0) {
                continue;
            }
            OutlineItem item;
            // Taking the mesh from the skinned item keeps the rim on the far mesh when that one
            // was chosen.
            item.mesh = out.skinned[static_cast<std::size_t>(index)].mesh;
            item.color = o->color;
            item.width = o->width;
            item.skinned = index;
            out.outlines.push_back(item);
        }
        for (const MeshRenderer* mr : o->game_object().get_components_in_children<MeshRenderer>()) {
            if (!mr->is_active_and_enabled() || !mr->mesh() || mr->mesh()->indices.empty()) {
                continue;
            }
            OutlineItem item;
            item.mesh = mr->mesh().get();
            item.model = world_matrix(mr->transform());
            item.color = o->color;
            item.width = o->width;
            out.outlines.push_back(item);
        }
    }
}

// Appends one skinned item with its bones and colours, or nothing but a culled count. The view
// test comes before the bone matrices, so a character out of view does not pay for its pose.
void RenderSystem::add_skinned(const SkinnedMeshRenderer& sr, const Frustum& frustum, const Vec3& eye,
                               float tan_half_fov, DrawList& out) const {
    const Mesh* mesh = sr.mesh().get();
    if (!mesh || mesh->indices.empty() || sr.bones().empty() || sr.game_object().is_destroying()) {
        return;
    }
    const GameObject* root_bone = sr.bones().front().get();
    if (!root_bone) {
        return;
    }
    // The sphere follows the first bone and not the renderer's object, so it stays with a body
    // that its bones carry away.
    const Vec3 centre = root_bone->transform().position();
    const float radius = sr.bounds_radius * std::abs(sr.transform().lossy_scale().x);
    if (frustum.sphere_outside(centre, radius)) {
        ++out.culled;
        return;
    }
    SkinnedItem item;
    item.distance = glm::length(centre - eye);
    item.mesh = mesh;
    // Share of the screen's height the bounds cover.
    if (sr.far_mesh() && 2.0f * radius < sr.far_below * 2.0f * item.distance * tan_half_fov) {
        // At distance d the screen is 2 * d * tan_half_fov high. With a radius of 1.2, far_below
        // 0.14 and a 60 degree view, 2.4 < 0.1617 * d holds beyond about 14.8 units. Multiplying
        // instead of dividing keeps a distance of zero valid.
        item.mesh = sr.far_mesh().get();
    }
    // The offset must be read before the matrices are appended. On failure bone_matrices appends
    // nothing, so returning early leaves the arrays in step with the items.
    item.first_bone = out.bone_matrices.size();
    if (!sr.bone_matrices(out.bone_matrices)) {
        return;
    }
    item.first_color = out.slot_colors.size();
    // Always a full set of slots, white past the renderer's own, so the GPU needs no count.
    for (std::size_t k = 0; k < k_skin_color_slots; ++k) {
        out.slot_colors.push_back(k < sr.colors.size() ? sr.colors[k] : Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
    item.color_count = k_skin_color_slots;
    item.emission = sr.emission;
    item.fog = sr.receive_fog;
    item.source = &sr;
    out.skinned.push_back(item);
}

void RenderSystem::set_world_scale(float scale) {
    // The finite test comes first because clamp would let a NaN through.
    m_world_scale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
}

// Returns early when headless or without a backend, which leaves the statistics of the last drawn
// frame in place.
void RenderSystem::render() {
    if (m_engine.headless()) {
        return;
    }
    if (!m_backend) {
        if (m_backend_failed) {
            return;
        }
        m_backend = make_gl_backend(m_engine.log());
        if (!m_backend) {
            // Without a GL context now, try again next frame; after a failed set-up, never.
            m_backend_failed = gl_context_current();
            return;
        }
    }
    m_backend->begin_frame(m_engine.screen_size(), m_world_scale);
    // What the interface will cover with opaque colour need not be drawn beneath it.
    if (auto* ui = m_engine.find_system<UiRenderer>()) {
        // The interface is prepared before its window is read, and the limit reaches the backend
        // before any camera draws. With no window given, no limit is set.
        ui->prepare();
        if (const auto& window = ui->world_window()) {
            m_backend->limit_world(window->min, window->max);
        }
    }
    RenderStats stats;
    for (const Camera* cam : cameras_in_order()) {
        build_draw_list(*cam, m_list);
        // Sums over cameras, so a mesh seen by two of them counts twice. Shadows and outlines are
        // left out.
        stats.items += m_list.opaque.size() + m_list.transparent.size() + m_list.skinned.size();
        stats.culled += m_list.culled;
        ++stats.cameras;
        m_backend->draw(camera_view(*cam), lighting(), m_list);
    }
    m_backend->end_frame();
    // Read after end_frame, so work done there can be counted. Only the draw calls and triangles
    // come from the backend; the other counts are kept from the loop above.
    const RenderStats b = m_backend->stats();
    stats.draw_calls = b.draw_calls;
    stats.triangles = b.triangles;
    m_stats = stats;
}

}  // namespace pp
