// The GL headers first: they must come before anything else that declares GL.
#include "engine/render/gl/gl_api.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/shaders.h"

namespace pp {

// Draws each camera's view of the 3D world with OpenGL, optionally at a reduced size that is then
// stretched over the screen. A frame runs begin_frame, an optional limit_world, draw for each
// view, then end_frame; begin_frame resets the limit, so limit_world has to follow it. Within a
// view, gather sorts the draw list into instance arrays and batches, upload streams them to the
// GPU, and draw_batch issues an instanced call per batch, taking mesh buffers from a cache keyed
// by mesh id. The frame counter decides when stream storage is replaced and when idle meshes are
// released.
bool gl_context_current() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {

// One rigid object as the vertex shader reads it, copied byte for byte into the instance buffer.
// With attributes starting at location 3, the model matrix takes locations 3 to 6 (a column each),
// the colour 7 and the params 8. Changing a field means changing the shader inputs and
// k_instance_vec4s too.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // emission, fog, outline width, unused
};
static_assert(sizeof(Instance) == 96, "instance layout is read by the shaders as 6 vec4s");

// A skinned mesh's instance: where its bones and colours start in the buffer texture.
struct SkinInstance {
    // Texel numbers travel as floats because the whole struct is fed to the shader as one vec4
    // attribute. A float holds whole numbers exactly up to 16,777,216, which bounds how many
    // texels a view can address.
    float first_bone_texel;
    float first_color_texel;
    float emission;
    float fog;
};

// Locations 3 to 8 belong to the instance, between the mesh's own attributes at 0 to 2 and at 9
// and 10. A new mesh attribute must stay clear of that range.
constexpr GLuint k_instance_first_location = 3;
constexpr int k_instance_vec4s = 6;

// GL takes the offset into the bound buffer through a pointer parameter, so a byte count has to be
// dressed up as an address. It is never dereferenced here.
const void* offset_ptr(std::size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// Fills every float of the instance, so nothing stale reaches the GPU. The matrix can be copied
// whole because glm stores it column by column, which is how the four model attributes read it.
void put(Instance& inst, const Mat4& model, const Color& color, float emission, float fog, float width) {
    std::memcpy(inst.model, glm::value_ptr(model), sizeof(inst.model));
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = color.a;
    inst.params[0] = emission;
    inst.params[1] = fog;
    inst.params[2] = width;
    inst.params[3] = 0.0f;
}

// What the GPU gets of a mesh vertex: the face normal of the triangle it is the last corner of.
struct GpuVertex {
    // The field order is free, since gpu_mesh takes the offsets with offsetof, but each field must
    // stay made of floats: the attributes are declared as GL_FLOAT with 3 or 2 components.
    Vec3 position;
    Vec3 smooth_normal;
    Vec3 color;
    Vec3 face_normal;
    Vec2 skin;  // bone, colour slot
};

// Gives every triangle its own last corner to carry its face normal (flat attributes come from
// the last corner), sharing vertices where that is free and copying one where it is not.
void flatten(const Mesh& mesh, std::vector<GpuVertex>& vertices, std::vector<std::uint32_t>& indices) {
    // The output vectors are cleared, not replaced, so their storage is reused from one mesh to
    // the next. The reserve covers the worst case, in which every triangle needs a copied vertex.
    vertices.clear();
    indices.clear();
    vertices.reserve(mesh.vertices.size() + mesh.indices.size() / 3);
    for (const MeshVertex& v : mesh.vertices) {
        // The smooth normal stands in as the face normal until a triangle claims the vertex. A
        // vertex that no triangle ends on keeps it, which does no harm because a flat attribute is
        // read from the last corner alone.
        vertices.push_back(GpuVertex{v.position, v.normal, v.color, v.normal,
                                     Vec2{static_cast<float>(v.bone), static_cast<float>(v.slot)}});
    }
    // Marks the mesh vertices that already carry some triangle's face normal. It covers the
    // original vertices only: copies appended below are never named by mesh.indices, so they need
    // no mark.
    std::vector<char> taken(mesh.vertices.size(), 0);
    // Testing t + 2 against the size drops one or two leftover indices at the end instead of
    // reading past it, and makes an empty index list produce nothing.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::uint32_t c[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        // Positions of a skinned mesh are in their bones' axes; triangles never span two bones.
        const Vec3 n = glm::cross(mesh.vertices[c[1]].position - mesh.vertices[c[0]].position,
                                  mesh.vertices[c[2]].position - mesh.vertices[c[0]].position);
        const float len = glm::length(n);
        // A triangle with no area has a cross product of zero length, and dividing by it would
        // give NaN normals. Such a triangle gets the up vector instead.
        const Vec3 face = len > 1e-20f ? n / len : vec3::up;
        int pick = -1;
        // The last corner is tried first because choosing it needs no rotation. For a quad given
        // as 0 1 2 and 0 2 3, the first triangle takes vertex 2 and the second takes vertex 3, so
        // nothing is copied.
        for (int k = 2; k >= 0; --k) {
            if (!taken[c[k]]) {
                pick = k;
                break;
            }
        }
        std::uint32_t last;
        if (pick >= 0) {
            last = c[pick];
            taken[last] = 1;
            // Rotate the corners so the chosen one comes last; rotation keeps the winding.
            while (c[2] != last) {
                // One step moves the first corner to the end. If triangle 4 5 2 finds vertex 2
                // taken and picks 5, it goes through 5 2 4 to 2 4 5, the same cycle and so the
                // same facing.
                const std::uint32_t x = c[0];
                c[0] = c[1];
                c[1] = c[2];
                c[2] = x;
            }
        } else {
            // All three corners already speak for other triangles, so the last one is duplicated
            // with its position, colour and skin data. Overwriting the normal of the shared vertex
            // instead would change the shading of the triangle that owns it.
            vertices.push_back(vertices[c[2]]);
            last = static_cast<std::uint32_t>(vertices.size() - 1);
            c[2] = last;
        }
        vertices[last].face_normal = face;
        indices.insert(indices.end(), {c[0], c[1], c[2]});
    }
}

// The GPU side of one Mesh, made and refreshed by gpu_mesh and freed by release. `version` is the
// mesh version last uploaded, and `last_used` the frame number of the latest draw, which end_frame
// compares with the current frame to find idle entries.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei index_count = 0;
    std::uint32_t version = 0;
    std::uint64_t last_used = 0;
    bool skinned = false;
};

// A run of neighbouring instances that share a mesh and a face mode and so can go out in a single
// draw call. `mesh` is borrowed from the draw list, so a batch must not be used after the view it
// was gathered for.
struct Batch {
    const Mesh* mesh = nullptr;
    bool double_sided = false;
    std::size_t first = 0;  // in instances (rigid or skin, by the batch's kind)
    std::size_t count = 0;
};

// Uniform locations of a lit program.
struct LitUniforms {
    // A location of -1 means the program has no such uniform. GL ignores a write to -1, so both
    // lit programs can share this struct and set_lit_uniforms even though they may not use the
    // same uniforms.
    GLint view_proj = -1;
    GLint camera = -1;
    GLint light_dir = -1;
    GLint light_color = -1;
    GLint sky = -1;
    GLint ground = -1;
    GLint fog = -1;
    GLint fog_range = -1;
    GLint bones = -1;
    void find(GLuint p) {
        view_proj = glGetUniformLocation(p, "u_view_proj");
        camera = glGetUniformLocation(p, "u_camera");
        light_dir = glGetUniformLocation(p, "u_light_dir");
        light_color = glGetUniformLocation(p, "u_light_color");
        sky = glGetUniformLocation(p, "u_sky");
        ground = glGetUniformLocation(p, "u_ground");
        fog = glGetUniformLocation(p, "u_fog");
        fog_range = glGetUniformLocation(p, "u_fog_range");
        bones = glGetUniformLocation(p, "u_bones");
    }
};

// Uniform locations of an outline program.
struct OutlineUniforms {
    GLint view_proj = -1;
    GLint viewport = -1;
    GLint skinned = -1;
    GLint bones = -1;
    // Colour and width are uniforms for skinned outlines because SkinInstance has no room for
    // them. Rigid outlines carry both in their Instance.
    GLint outline = -1;
    GLint width = -1;
    void find(GLuint p) {
        view_proj = glGetUniformLocation(p, "u_view_proj");
        viewport = glGetUniformLocation(p, "u_viewport");
        skinned = glGetUniformLocation(p, "u_skinned");
        bones = glGetUniformLocation(p, "u_bones");
        outline = glGetUniformLocation(p, "u_outline");
        width = glGetUniformLocation(p, "u_outline_width");
    }
};

class GlRenderer final : public RenderBackend {
  public:
    explicit GlRenderer(Log& log) : m_log(log) {}
    ~GlRenderer() override {
        // Deleting names needs the context; at exit it may be gone already.
        if (!gl_context_current()) {
            return;
        }
        // Zero names are ignored by the glDelete calls, so this also cleans up correctly after an
        // init that stopped halfway.
        for (auto& [id, m] : m_meshes) {
            release(m);
        }
        glDeleteBuffers(1, &m_instance_vbo);
        glDeleteBuffers(1, &m_skin_instance_vbo);
        glDeleteTextures(1, &m_bone_texture);
        for (GLuint p : {m_lit, m_skin, m_shadow, m_outline, m_skin_outline, m_upscale}) {
            glDeleteProgram(p);
        }
        glDeleteVertexArrays(1, &m_empty_vao);
        release_world_target();
    }

    // Must succeed before the first frame, with the context current. On false the object is only
    // fit to be destroyed; make_gl_backend does that and its destructor frees the programs that
    // did link.
    bool init() {
        using namespace gl_shaders;
        m_lit = link_program({k_version, k_lighting, k_rigid_inputs, k_rigid_main},
                             {k_version, k_lit_fragment}, "renderer", m_log);
        m_skin = link_program({k_version, k_lighting, k_skinned_inputs, k_skinned_main},
                              {k_version, k_lit_fragment}, "renderer", m_log);
        m_shadow =
            link_program({k_version, k_shadow_vertex}, {k_version, k_shadow_fragment}, "renderer", m_log);
        m_outline = link_program({k_version, k_rigid_inputs, k_rigid_outline_extras, k_outline_main},
                                 {k_version, k_outline_fragment}, "renderer", m_log);
        m_skin_outline = link_program({k_version, k_skinned_inputs, k_skinned_outline_extras, k_outline_main},
                                      {k_version, k_outline_fragment}, "renderer", m_log);
        m_upscale =
            link_program({k_version, k_upscale_vertex}, {k_version, k_upscale_fragment}, "renderer", m_log);
        // The check waits until every link has been tried, so one run logs the reason for each
        // program that fails, not just the first.
        if (!m_lit || !m_skin || !m_shadow || !m_outline || !m_skin_outline || !m_upscale) {
            return false;
        }
        // Looked up once: a lookup is a string search in the driver, every frame otherwise.
        m_lit_u.find(m_lit);
        m_skin_u.find(m_skin);
        m_outline_u.find(m_outline);
        m_skin_outline_u.find(m_skin_outline);
        m_shadow_view_proj = glGetUniformLocation(m_shadow, "u_view_proj");
        m_upscale_world = glGetUniformLocation(m_upscale, "u_world");
        m_upscale_uv_scale = glGetUniformLocation(m_upscale, "u_uv_scale");
        m_upscale_uv_max = glGetUniformLocation(m_upscale, "u_uv_max");
        // These buffers need their names before gpu_mesh runs, because each mesh's vertex array
        // records which instance buffer it reads. Storage comes later, in stream.
        glGenBuffers(1, &m_instance_vbo);
        glGenBuffers(1, &m_skin_instance_vbo);
        glGenTextures(1, &m_bone_texture);
        // Read whole texels by number: no filtering, no mipmaps (a float texture is
        // incomplete with either on OpenGL ES).
        glBindTexture(GL_TEXTURE_2D, m_bone_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A core profile refuses to draw without a vertex array bound, even when the shader reads
        // no attributes. This empty one serves the upscaling quad in end_frame.
        glGenVertexArrays(1, &m_empty_vao);
        return true;
    }

    void begin_frame(Vec2 screen, float world_scale) override {
        m_scaled = false;
        m_limited = false;
        // At full size the world goes straight into whatever framebuffer is bound, and end_frame
        // has nothing to stretch.
        if (world_scale >= 1.0f) {
            return;
        }
        GLint outer = 0;
        // The caller's framebuffer is remembered because it need not be the window's: end_frame
        // draws the enlarged picture into it, and world_target binds it again after building the
        // target.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outer);
        m_outer_fbo = static_cast<GLuint>(outer);
        m_screen_w = std::max(1, static_cast<int>(std::lround(screen.x)));
        m_screen_h = std::max(1, static_cast<int>(std::lround(screen.y)));
        // A 1080 x 1920 screen at a scale of 0.65 gives a world of 702 x 1248 pixels. The lower
        // bound of 1 keeps a tiny screen or scale from giving an empty viewport.
        const int w = std::max(1, static_cast<int>(std::lround(screen.x * world_scale)));
        const int h = std::max(1, static_cast<int>(std::lround(screen.y * world_scale)));
        // The target keeps the screen's size and the world takes its bottom left corner: the
        // scale changes every few frames, and a new target each time would stall a browser,
        // which checks a new framebuffer with a round trip to its GPU process.
        if (!world_target(m_screen_w, m_screen_h)) {
            return;  // draw at the full size rather than not at all
        }
        m_scaled = true;
        m_world_w = w;
        m_world_h = h;
        glBindFramebuffer(GL_FRAMEBUFFER, m_world_fbo);
        glViewport(0, 0, w, h);
        // What the screen was cleared to, for cameras that do not clear.
        glDepthMask(GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, w, h);
        // The clear uses the clear colour still set in the context. The scissor confines it to the
        // corner in use, since glClear ignores the viewport and would otherwise wipe the whole
        // target.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    void limit_world(const Vec2& min, const Vec2& max) override {
        // Whole pixels that hold every pixel of the box; a world drawn small keeps it all.
        m_limited = !m_scaled;
        m_limit_x = static_cast<GLint>(std::floor(std::max(min.x, 0.0f)));
        m_limit_y = static_cast<GLint>(std::floor(std::max(min.y, 0.0f)));
        // Rounding the low edge down and the high edge up keeps partly covered pixels: 10.3 to
        // 20.2 gives x 10 and width 21 - 10 = 11. A box that is inside out gives 0, which draw
        // treats as nothing to show.
        m_limit_w = std::max(0, static_cast<GLint>(std::ceil(max.x)) - m_limit_x);
        m_limit_h = std::max(0, static_cast<GLint>(std::ceil(max.y)) - m_limit_y);
    }

    void draw(const CameraView& cam, const FrameLighting& light, const DrawList& list) override {
        // Leaving here skips the camera's clear as well as its objects, so the framebuffer keeps
        // what it held.
        if (m_limited && (m_limit_w == 0 || m_limit_h == 0)) {
            return;  // all hidden under the interface
        }
        if (m_limited) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(m_limit_x, m_limit_y, m_limit_w, m_limit_h);
        } else if (m_scaled) {
            // Clears keep to the world's corner of the target.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, m_world_w, m_world_h);
        }
        draw_view(cam, light, list);
        // Switched off again whichever branch ran, so that drawing after this view is not clipped
        // to the world's rectangle.
        glDisable(GL_SCISSOR_TEST);
    }

    void draw_view(const CameraView& cam, const FrameLighting& light, const DrawList& list) {
        // The view keeps the screen's size (outline widths are in screen pixels); only the
        // pixels drawn shrink when the world is drawn small.
        const GLsizei w = m_scaled ? m_world_w : static_cast<GLsizei>(std::max(1.0f, cam.viewport.x));
        const GLsizei h = m_scaled ? m_world_h : static_cast<GLsizei>(std::max(1.0f, cam.viewport.y));
        glViewport(0, 0, w, h);
        if (cam.clear == CameraClear::SolidColor) {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
            // glClear obeys the depth mask: with depth writes off, the depth buffer would silently
            // keep its old contents. The same holds for the depth-only clear below.
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == CameraClear::DepthOnly) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const Mat4 view_proj = cam.projection * cam.view;
        gather(list);
        // The clear above has already happened, so an empty view still shows its background.
        // Shadows and rigid outlines count as instances, so a view holding only those goes on.
        if (m_instances.empty() && m_skin_instances.empty()) {
            return;
        }
        upload();

        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a surface at exactly the same depth as an earlier one be drawn over
        // it.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Outward faces wind clockwise on screen in the left-handed view.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // Other code may have changed face culling since the last view, so the remembered state is
        // thrown away and the first batch sets it afresh.
        m_cull = -1;

        if (!m_skin_batches.empty()) {
            glUseProgram(m_skin);
            set_lit_uniforms(m_skin_u, view_proj, cam.position, light);
            draw_batches(m_skin_batches, true);
        }
        // Opaque objects, skinned and rigid, go first with depth writes on. The blended passes
        // that follow test against that depth without writing it, so they are hidden by solid
        // objects but not by each other.
        glUseProgram(m_lit);
        set_lit_uniforms(m_lit_u, view_proj, cam.position, light);
        draw_batches(m_opaque_batches, false);

        if (!list.shadows.empty()) {
            glUseProgram(m_shadow);
            glUniformMatrix4fv(m_shadow_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls the shadow slightly towards the viewer in depth. It lies on the surface it
            // darkens, and without the offset the two would flicker through each other.
            glPolygonOffset(-1.0f, -4.0f);
            // gather gives shadows no batch of their own, so one is built here over the run it
            // laid down from m_shadow_first, one instance for each item in list.shadows.
            draw_batch(Batch{Mesh::unit_plane().get(), true, m_shadow_first, list.shadows.size()}, false);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        // Glass keeps the order of the draw list, since blending depends on it. Batches join only
        // neighbours with the same mesh, so a pane of another mesh between two equal ones splits
        // them into three calls.
        if (!m_transparent_batches.empty()) {
            glUseProgram(m_lit);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            draw_batches(m_transparent_batches, false);
        }

        if (!list.outlines.empty()) {
            draw_outlines(view_proj, cam, light, list);
        }

        // Puts the touched state back to settings under which plain 2D drawing works: depth writes
        // on, with blending, culling, depth and stencil tests off. The depth mask matters most,
        // because a later depth clear would do nothing without it.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glFrontFace(GL_CCW);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }

    void end_frame() override {
        if (m_scaled) {
            // One textured quad over the screen, sampled with linear filtering.
            glBindFramebuffer(GL_FRAMEBUFFER, m_outer_fbo);
            glViewport(0, 0, m_screen_w, m_screen_h);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_SCISSOR_TEST);
            glDepthMask(GL_FALSE);
            glUseProgram(m_upscale);
            glUniform1i(m_upscale_world, 0);
            const float tw = static_cast<float>(m_target_w);
            const float th = static_cast<float>(m_target_h);
            // The drawn corner as a share of the target. With a 702 pixel world in a 1080 pixel
            // target the horizontal share is 0.65.
            glUniform2f(m_upscale_uv_scale, static_cast<float>(m_world_w) / tw,
                        static_cast<float>(m_world_h) / th);
            // The centre of the last drawn texel, 701.5 / 1080 in that example. Linear filtering
            // past this point would mix in texels outside the corner, which hold nothing of this
            // frame.
            glUniform2f(m_upscale_uv_max, (static_cast<float>(m_world_w) - 0.5f) / tw,
                        (static_cast<float>(m_world_h) - 0.5f) / th);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_world_color);
            glBindVertexArray(m_empty_vao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glUseProgram(0);
            glDepthMask(GL_TRUE);
            m_scaled = false;
        }
        // Must advance once a frame and only after the last view: stream compares it with the
        // frame of its last write to tell a first write from a later one.
        ++m_frame;
        // The finished frame's counts are kept aside, so stats gives whole frames and never a
        // half-counted one.
        m_last_stats = m_stats;
        m_stats = RenderStats{};
        // Meshes nobody drew for a while (their owners are likely gone) give their buffers back.
        if (m_frame % 300 == 0) {
            for (auto it = m_meshes.begin(); it != m_meshes.end();) {
                // The sweep runs every 300 frames and asks for more than 600 idle ones, so a mesh
                // goes between 601 and 900 frames after its last draw. Drawing it again later
                // simply uploads it anew.
                if (m_frame - it->second.last_used > 600) {
                    release(it->second);
                    it = m_meshes.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    RenderStats stats() const override { return m_last_stats; }

  private:
    // Lays out this view's instances: opaque grouped by mesh, then shadows, then glass in its
    // back-to-front order, then outlines; skinned meshes grouped by mesh in their own buffer,
    // their bones and colours in the bone texture.
    void gather(const DrawList& list) {
        m_instances.clear();
        m_skin_instances.clear();
        m_texels.clear();
        m_opaque_batches.clear();
        m_transparent_batches.clear();
        m_outline_batches.clear();
        m_skin_batches.clear();

        // Sorts indices rather than the items, which stay where they are in the caller's list. The
        // same scratch vector serves the skinned items further down.
        m_order.resize(list.opaque.size());
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            const DrawItem& x = list.opaque[a];
            const DrawItem& y = list.opaque[b];
            if (x.mesh != y.mesh) {
                // Grouping by mesh comes before distance, so equal meshes share a draw call; near
                // to far holds only inside a group. Ordering by id rather than by address keeps
                // the result the same from run to run.
                return x.mesh->id() < y.mesh->id();
            }
            if (x.double_sided != y.double_sided) {
                return x.double_sided < y.double_sided;
            }
            // Near to far: hidden pixels fail the depth test before they are shaded.
            return x.distance < y.distance;
        });
        for (const std::size_t i : m_order) {
            add_item(list.opaque[i], m_opaque_batches);
        }
        m_shadow_first = m_instances.size();
        for (const ShadowItem& s : list.shadows) {
            Instance inst{};
            Mat4 m(1.0f);
            // Scales the plane in x and z by the shadow's diameter and leaves y alone, so the
            // shadow lies flat in the world: a radius of 0.4 gives a factor of 0.8.
            m[0][0] = 2.0f * s.radius;
            m[2][2] = 2.0f * s.radius;
            m[3] = Vec4(s.position, 1.0f);
            put(inst, m, Color{0.0f, 0.0f, 0.0f, s.opacity}, 0.0f, 0.0f, 0.0f);
            m_instances.push_back(inst);
        }
        for (const DrawItem& item : list.transparent) {
            add_item(item, m_transparent_batches);
        }
        for (const OutlineItem& o : list.outlines) {
            // A skinned outline reuses the instance its item already has in the skinned buffer,
            // found through m_skin_instance_of, so it adds nothing here.
            if (o.skinned >= 0) {
                continue;
            }
            Instance inst{};
            put(inst, o.model, o.color, 0.0f, 0.0f, o.width);
            push_instance(inst, o.mesh, false, m_outline_batches);
        }

        // Bones first, their top three rows, then the colour slots, four floats a texel.
        for (const Mat4& m : list.bone_matrices) {
            for (int r = 0; r < gl_shaders::k_bone_texels; ++r) {
                // glm indexes by column first, so this gathers row r of the matrix into a texel.
                // The bottom row is left out because for an affine transform it is always 0 0 0 1.
                m_texels.emplace_back(m[0][r], m[1][r], m[2][r], m[3][r]);
            }
        }
        // Colour slots follow the last bone, so their texel numbers shift with the number of bones
        // in the view. Every first_color has to have this added.
        const std::size_t colors_at = m_texels.size();
        for (const Color& c : list.slot_colors) {
            m_texels.emplace_back(c.r, c.g, c.b, c.a);
        }
        m_order.resize(list.skinned.size());
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            const SkinnedItem& x = list.skinned[a];
            const SkinnedItem& y = list.skinned[b];
            if (x.mesh != y.mesh) {
                return x.mesh->id() < y.mesh->id();
            }
            return x.distance < y.distance;
        });
        m_skin_instance_of.assign(list.skinned.size(), 0);
        for (const std::size_t i : m_order) {
            const SkinnedItem& s = list.skinned[i];
            // Records where sorting moved each item. Outlines name a skinned item by its place in
            // the draw list, while drawing needs its place in the instance buffer.
            m_skin_instance_of[i] = m_skin_instances.size();
            if (m_skin_batches.empty() || m_skin_batches.back().mesh != s.mesh) {
                m_skin_batches.push_back(Batch{s.mesh, false, m_skin_instances.size(), 0});
            }
            m_skin_instances.push_back(
                SkinInstance{static_cast<float>(s.first_bone * gl_shaders::k_bone_texels),
                             static_cast<float>(colors_at + s.first_color), s.emission, s.fog ? 1.0f : 0.0f});
            ++m_skin_batches.back().count;
        }
    }

    void add_item(const DrawItem& item, std::vector<Batch>& batches) {
        Instance inst{};
        put(inst, item.model, item.color, item.emission, item.fog ? 1.0f : 0.0f, 0.0f);
        push_instance(inst, item.mesh, item.double_sided, batches);
    }

    void push_instance(const Instance& inst, const Mesh* mesh, bool double_sided,
                       std::vector<Batch>& batches) {
        // Items come grouped (opaque sorted, glass in its order): extend the last batch while
        // the mesh and the face mode stay the same.
        if (batches.empty() || batches.back().mesh != mesh || batches.back().double_sided != double_sided ||
            batches.back().first + batches.back().count != m_instances.size()) {
            batches.push_back(Batch{mesh, double_sided, m_instances.size(), 0});
        }
        m_instances.push_back(inst);
        ++batches.back().count;
    }

    // A stream buffer's storage and when it was last written.
    struct Stream {
        std::size_t capacity = 0;
        // Starts at a frame number that m_frame will not reach, so the very first write is not
        // taken for a second write in frame 0.
        std::uint64_t written = ~std::uint64_t{0};
    };

    void stream(GLenum target, GLuint buffer, const void* data, std::size_t bytes, Stream& s) {
        glBindBuffer(target, buffer);
        // The window finishes each frame before the next begins, so the first write of a frame
        // goes into the storage it has. New storage (which a software driver allocates and the
        // kernel zeroes, page by page) only when the buffer grows or an earlier view of this
        // frame still reads it.
        const bool grow = bytes > s.capacity || s.capacity == 0;
        if (grow || s.written == m_frame) {
            if (grow) {
                // Doubling keeps a slowly growing scene from reallocating every frame: 1000 bytes
                // into a capacity of 960 makes it 1920. The floor of 16 avoids storage of size
                // zero.
                s.capacity = std::max({bytes, s.capacity * 2, std::size_t{16}});
            }
            // Gives the same buffer name fresh storage, while draws already issued keep the old
            // one. Because the name does not change, the vertex arrays that refer to it stay
            // valid.
            glBufferData(target, static_cast<GLsizeiptr>(s.capacity), nullptr, GL_STREAM_DRAW);
        }
        s.written = m_frame;
        if (bytes > 0) {
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        }
    }

    void upload() {
        stream(GL_ARRAY_BUFFER, m_instance_vbo, m_instances.data(), m_instances.size() * sizeof(Instance),
               m_instance_stream);
        // The bone texture is filled and bound only when there are skinned instances, as nothing
        // else in the view reads it.
        if (!m_skin_instances.empty()) {
            stream(GL_ARRAY_BUFFER, m_skin_instance_vbo, m_skin_instances.data(),
                   m_skin_instances.size() * sizeof(SkinInstance), m_skin_instance_stream);
            upload_bones();
        }
    }

    // The bone texels as whole rows of a float texture, which grows (never shrinks) in rows.
    void upload_bones() {
        const std::size_t row = gl_shaders::k_bone_row;
        // Rounds up to whole rows, at least one. If a row held 10 texels, 25 texels would need 3
        // rows, and the list would be padded with zeros to 30 so that the upload does not read
        // past its end.
        const std::size_t rows = std::max<std::size_t>(1, (m_texels.size() + row - 1) / row);
        m_texels.resize(rows * row, Vec4(0.0f));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_bone_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (rows > m_bone_rows) {
            // At least doubles the height, so a crowd that grows by a few bones does not remake
            // the texture each time. Only the rows in use are then written.
            m_bone_rows = std::max(rows, m_bone_rows * 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(row),
                         static_cast<GLsizei>(m_bone_rows), 0, GL_RGBA, GL_FLOAT, nullptr);
        }
        // The texture stays bound to unit 0 afterwards. The skinned programs depend on this, as
        // their u_bones is set to 0 and nothing binds it again before they draw.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(row), static_cast<GLsizei>(rows),
                        GL_RGBA, GL_FLOAT, m_texels.data());
    }

    void set_lit_uniforms(const LitUniforms& u, const Mat4& view_proj, const Vec3& eye,
                          const FrameLighting& l) {
        // Normalising a zero vector would give NaN and spoil every lit pixel, so a light without a
        // direction shines straight down. The test is on the length, so any usable vector is
        // accepted and scaled to 1.
        const Vec3 dir =
            glm::length(l.light_direction) > 1e-6f ? glm::normalize(l.light_direction) : vec3::down;
        glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3f(u.camera, eye.x, eye.y, eye.z);
        glUniform3f(u.light_dir, dir.x, dir.y, dir.z);
        glUniform3f(u.light_color, l.light_color.r * l.light_intensity, l.light_color.g * l.light_intensity,
                    l.light_color.b * l.light_intensity);
        glUniform3f(u.sky, l.ambient_sky.r, l.ambient_sky.g, l.ambient_sky.b);
        glUniform3f(u.ground, l.ambient_ground.r, l.ambient_ground.g, l.ambient_ground.b);
        // The fourth component is a switch, not an alpha: 1 when the frame has fog, 0 when it has
        // not. Each instance has a fog flag of its own besides.
        glUniform4f(u.fog, l.fog_color.r, l.fog_color.g, l.fog_color.b, l.fog ? 1.0f : 0.0f);
        glUniform2f(u.fog_range, l.fog_start, l.fog_end);
        // The program for rigid meshes has no bone texture, so its location stays -1.
        if (u.bones >= 0) {
            glUniform1i(u.bones, 0);
        }
    }

    void draw_batches(const std::vector<Batch>& batches, bool skinned) {
        for (const Batch& b : batches) {
            draw_batch(b, skinned);
        }
    }

    // Expects the caller to have chosen the program, and the instances to be uploaded already.
    // `skinned` must match the mesh, because it decides which instance buffer and layout its
    // vertex array is pointed at.
    void draw_batch(const Batch& b, bool skinned) {
        // May upload the mesh on its first use or after a change, which binds other buffers and
        // another vertex array. That is why the bindings below come after it.
        GpuMesh* gm = gpu_mesh(*b.mesh);
        if (!gm || gm->index_count == 0 || b.count == 0) {
            return;
        }
        // Each GL call is a trip through a browser's command buffer: set only what changes.
        const int cull = b.double_sided ? 0 : 1;
        if (cull != m_cull) {
            if (cull) {
                glEnable(GL_CULL_FACE);
            } else {
                glDisable(GL_CULL_FACE);
            }
            m_cull = cull;
        }
        glBindVertexArray(gm->vao);
        if (skinned) {
            glBindBuffer(GL_ARRAY_BUFFER, m_skin_instance_vbo);
            // GL 3.3 and ES 3.0 have no draw call that starts at a chosen instance, so the
            // attribute itself is moved to the batch's first one. For a batch starting at 5 that
            // is 5 x 16 = 80 bytes in, or 480 for rigid instances. The pointers live in the mesh's
            // vertex array and are set again before every draw.
            glVertexAttribPointer(k_instance_first_location, 4, GL_FLOAT, GL_FALSE, sizeof(SkinInstance),
                                  offset_ptr(b.first * sizeof(SkinInstance)));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
            const std::size_t base = b.first * sizeof(Instance);
            for (int k = 0; k < k_instance_vec4s; ++k) {
                glVertexAttribPointer(k_instance_first_location + static_cast<GLuint>(k), 4, GL_FLOAT,
                                      GL_FALSE, sizeof(Instance),
                                      offset_ptr(base + static_cast<std::size_t>(k) * 16));
            }
        }
        glDrawElementsInstanced(GL_TRIANGLES, gm->index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++m_stats.draw_calls;
        // Counts triangles submitted, including those of shadows, rims and stencil marks, whether
        // or not they end up visible.
        m_stats.triangles += static_cast<std::size_t>(gm->index_count / 3) * b.count;
    }

    int stencil_bits() {
        if (m_scaled) {
            return 8;  // the world's own target
        }
        // The window's framebuffer keeps its format: asked once, as a browser answers this with
        // a round trip to its GPU process. The binding itself a browser knows at once.
        GLint fbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        // Only framebuffer 0 is cached. Another framebuffer may be bound next time with a
        // different format, so it is asked afresh. A cached 0 is a real answer meaning no stencil,
        // and only -1 means not asked yet.
        if (fbo == 0 && m_window_stencil_bits >= 0) {
            return m_window_stencil_bits;
        }
        const int bits = query_stencil_bits(fbo);
        if (fbo == 0) {
            m_window_stencil_bits = bits;
        }
        return bits;
    }

    static int query_stencil_bits([[maybe_unused]] GLint fbo) {
#if PP_GLES
        // OpenGL ES still answers the old query for whatever framebuffer is bound.
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        return bits;
#else
        // The window's own framebuffer and one made by the program name their stencil part
        // differently, and the wrong name is a GL error.
        const GLenum attachment = fbo == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // Without a stencil attachment the size query below would itself be an error, so absence
        // is settled first.
        if (type == GL_NONE) {
            return 0;
        }
        GLint bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        return bits;
#endif
    }

    // The outlined shapes themselves: rigid ones and skinned ones.
    void draw_outlined_shapes(const Mat4& view_proj, const CameraView& cam, const FrameLighting& light,
                              const DrawList& list) {
        glUseProgram(m_lit);
        set_lit_uniforms(m_lit_u, view_proj, cam.position, light);
        draw_batches(m_outline_batches, false);
        glUseProgram(m_skin);
        set_lit_uniforms(m_skin_u, view_proj, cam.position, light);
        // Skinned shapes are drawn one at a time, each a batch of one that starts at its sorted
        // position, since the outlined ones need not be neighbours in the buffer.
        for (const OutlineItem& o : list.outlines) {
            if (o.skinned >= 0) {
                draw_batch(Batch{o.mesh, false, m_skin_instance_of[static_cast<std::size_t>(o.skinned)], 1},
                           true);
            }
        }
    }

    // Works from the batches gather prepared and from instances already uploaded, so it can only
    // run inside draw_view. It leaves depth and stencil state changed, which draw_view resets
    // afterwards.
    void draw_outlines(const Mat4& view_proj, const CameraView& cam, const FrameLighting& light,
                       const DrawList& list) {
        const bool stencil = stencil_bits() > 0;
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (stencil) {
            // Mark the outlined shapes, then draw the widened shapes only outside the marks: a
            // rim that shows through whatever stands in front.
            glEnable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            glClearStencil(0);
            // Clears marks left by an earlier view, which would otherwise cut holes in this view's
            // rims.
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            // The marking pass must leave no colour, only stencil values. With the depth test off,
            // hidden parts are marked as well.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            draw_outlined_shapes(view_proj, cam, light, list);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // All shapes are marked before any rim is drawn, so the rim of one outlined object
            // never runs across the body of another.
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
            // Rims do not mark the stencil themselves, so where two rims overlap the later one is
            // drawn on top.
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        // Uniforms belong to a program, so both outline programs need their own copies. The
        // viewport is the full screen size even when the world is drawn small, which keeps the
        // rim's width the same share of the picture.
        for (const GLuint p : {m_outline, m_skin_outline}) {
            const OutlineUniforms& u = p == m_skin_outline ? m_skin_outline_u : m_outline_u;
            glUseProgram(p);
            glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
            glUniform2f(u.viewport, cam.viewport.x, cam.viewport.y);
            glUniform1i(u.skinned, p == m_skin_outline ? 1 : 0);
            glUniform1i(u.bones, 0);
        }
        glUseProgram(m_outline);
        draw_batches(m_outline_batches, false);
        glUseProgram(m_skin_outline);
        for (const OutlineItem& o : list.outlines) {
            if (o.skinned < 0) {
                continue;
            }
            // Set for each item, which is why skinned outlines cannot share a draw call the way
            // rigid ones do.
            glUniform4f(m_skin_outline_u.outline, o.color.r, o.color.g, o.color.b, o.color.a);
            glUniform1f(m_skin_outline_u.width, o.width);
            draw_batch(Batch{o.mesh, false, m_skin_instance_of[static_cast<std::size_t>(o.skinned)], 1},
                       true);
        }
        if (!stencil) {
            // Without a stencil buffer the outlined shapes are drawn again on top of their rims.
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            // Depth starts empty so the shapes lie over whatever is on screen, their rims
            // included, while the depth test still sorts their own triangles and the shapes among
            // themselves. This wipes the scene's depth, which is acceptable because outlines are
            // the last pass of a view.
            glClear(GL_DEPTH_BUFFER_BIT);
            draw_outlined_shapes(view_proj, cam, light, list);
        }
        glDisable(GL_STENCIL_TEST);
    }

    // Finds or makes the GPU copy of a mesh and marks it as used this frame. The pointer stays
    // good while other meshes are added, as unordered_map does not move its elements, but
    // end_frame may erase the entry, so it must not be kept across frames.
    GpuMesh* gpu_mesh(const Mesh& mesh) {
        GpuMesh& gm = m_meshes[mesh.id()];
        gm.last_used = m_frame;
        // A mesh edited in place has to change its version() to be uploaded again; nothing here
        // looks at its contents.
        if (gm.vao && gm.version == mesh.version()) {
            return &gm;
        }
        // A changed mesh keeps its GL names and only has their contents replaced.
        if (!gm.vao) {
            glGenVertexArrays(1, &gm.vao);
            glGenBuffers(1, &gm.vbo);
            glGenBuffers(1, &gm.ebo);
        }
        gm.skinned = mesh.bone_count > 0;
        // The index list keeps its length apart from an incomplete last triangle, but its order
        // can differ from the mesh's and there may be more vertices than the mesh has.
        flatten(mesh, m_flat_vertices, m_flat_indices);
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_flat_vertices.size() * sizeof(GpuVertex)),
                     m_flat_vertices.data(), GL_STATIC_DRAW);
        const struct {
            GLuint location;
            GLint size;
            std::size_t offset;
        } attributes[] = {{0, 3, offsetof(GpuVertex, position)},
                          {1, 3, offsetof(GpuVertex, smooth_normal)},
                          {2, 3, offsetof(GpuVertex, color)},
                          {9, 3, offsetof(GpuVertex, face_normal)},
                          {10, 2, offsetof(GpuVertex, skin)}};
        for (const auto& a : attributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                  offset_ptr(a.offset));
        }
        // The index buffer binding is stored in the bound vertex array, so this has to come after
        // glBindVertexArray. draw_batch then gets the indices just by binding the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m_flat_indices.size() * sizeof(std::uint32_t)),
                     m_flat_indices.data(), GL_STATIC_DRAW);
        if (gm.skinned) {
            glBindBuffer(GL_ARRAY_BUFFER, m_skin_instance_vbo);
            glEnableVertexAttribArray(k_instance_first_location);
            glVertexAttribPointer(k_instance_first_location, 4, GL_FLOAT, GL_FALSE, sizeof(SkinInstance),
                                  offset_ptr(0));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            // It is kept in the vertex array, so draw_batch only has to move the pointer.
            glVertexAttribDivisor(k_instance_first_location, 1);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
            for (int k = 0; k < k_instance_vec4s; ++k) {
                const GLuint loc = k_instance_first_location + static_cast<GLuint>(k);
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      offset_ptr(static_cast<std::size_t>(k) * 16));
                glVertexAttribDivisor(loc, 1);
            }
        }
        gm.index_count = static_cast<GLsizei>(m_flat_indices.size());
        gm.version = mesh.version();
        return &gm;
    }

    // The framebuffer the world is drawn into when it is drawn smaller than the screen; made
    // again only when the size changes.
    bool world_target(int w, int h) {
        if (m_world_fbo && w == m_target_w && h == m_target_h) {
            return true;
        }
        release_world_target();
        glGenFramebuffers(1, &m_world_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_world_fbo);
        glGenTextures(1, &m_world_color);
        glBindTexture(GL_TEXTURE_2D, m_world_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_world_color, 0);
        glGenRenderbuffers(1, &m_world_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_world_depth);
        // Eight stencil bits come with the depth, so outlines can use the stencil method here
        // whatever the window offers. stencil_bits counts on this format.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_world_depth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_outer_fbo);
        if (!ok) {
            m_log.error("renderer: cannot make a framebuffer for the world at " + std::to_string(w) + " x " +
                        std::to_string(h) + "; drawing it at the full size");
            release_world_target();
            return false;
        }
        // Recorded only after the completeness check, so a failed attempt cannot be mistaken for a
        // usable target of that size.
        m_target_w = w;
        m_target_h = h;
        return true;
    }

    void release_world_target() {
        if (m_world_fbo) {
            glDeleteFramebuffers(1, &m_world_fbo);
            glDeleteTextures(1, &m_world_color);
            glDeleteRenderbuffers(1, &m_world_depth);
        }
        m_world_fbo = m_world_color = m_world_depth = 0;
        m_target_w = m_target_h = 0;
    }

    static void release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        // Resetting to zeros makes a second release harmless and would make gpu_mesh create new
        // names if the entry were used again.
        m = GpuMesh{};
    }

    // Borrowed, so the log has to outlive the renderer.
    Log& m_log;
    GLuint m_lit = 0;
    GLuint m_skin = 0;
    GLuint m_shadow = 0;
    GLuint m_outline = 0;
    GLuint m_skin_outline = 0;
    LitUniforms m_lit_u;
    LitUniforms m_skin_u;
    OutlineUniforms m_outline_u;
    OutlineUniforms m_skin_outline_u;
    GLint m_shadow_view_proj = -1;
    GLint m_upscale_world = -1;
    GLint m_upscale_uv_scale = -1;
    GLint m_upscale_uv_max = -1;
    GLuint m_instance_vbo = 0;
    GLuint m_skin_instance_vbo = 0;
    GLuint m_bone_texture = 0;
    // Rows the bone texture has storage for, not the rows in use. Zero until the first skinned
    // view, which makes the first upload allocate.
    std::size_t m_bone_rows = 0;
    Stream m_instance_stream;
    Stream m_skin_instance_stream;
    // Keyed by id rather than by address, so an entry can outlive its Mesh without holding a
    // pointer to it.
    std::unordered_map<std::uint64_t, GpuMesh> m_meshes;
    std::vector<Instance> m_instances;
    std::vector<SkinInstance> m_skin_instances;
    std::vector<Vec4> m_texels;
    // Indexed by position in list.skinned and rebuilt by gather for every view.
    std::vector<std::size_t> m_skin_instance_of;
    // Scratch space for flatten, valid only until the next mesh is uploaded.
    std::vector<GpuVertex> m_flat_vertices;
    std::vector<std::uint32_t> m_flat_indices;
    std::vector<std::size_t> m_order;
    std::vector<Batch> m_opaque_batches;
    std::vector<Batch> m_transparent_batches;
    std::vector<Batch> m_outline_batches;
    std::vector<Batch> m_skin_batches;
    std::size_t m_shadow_first = 0;
    std::uint64_t m_frame = 0;
    GLuint m_upscale = 0;
    GLuint m_empty_vao = 0;
    GLuint m_world_fbo = 0;
    GLuint m_world_color = 0;
    GLuint m_world_depth = 0;
    GLsizei m_world_w = 0;  // the part of the target the world is drawn in
    GLsizei m_world_h = 0;
    // Size of the whole target, which follows the screen; end_frame divides the drawn size by it.
    GLsizei m_target_w = 0;
    GLsizei m_target_h = 0;
    GLuint m_outer_fbo = 0;
    GLsizei m_screen_w = 0;
    GLsizei m_screen_h = 0;
    bool m_scaled = false;
    bool m_limited = false;
    // Meaningful only while m_limited is set, in pixels from the bottom left as glScissor takes
    // them.
    GLint m_limit_x = 0;
    GLint m_limit_y = 0;
    GLint m_limit_w = 0;
    GLint m_limit_h = 0;
    RenderStats m_stats;
    RenderStats m_last_stats;
    int m_cull = -1;
    int m_window_stencil_bits = -1;  // whether GL_CULL_FACE is on while a view draws; -1 unknown
};

}  // namespace

// Gives null when there is no current context, without logging, as well as when the version is too
// low or a program fails to link, which are both logged. The context must stay current for
// whatever the renderer does later.
std::unique_ptr<RenderBackend> make_gl_backend(Log& log) {
    if (!gl_context_current()) {
        return nullptr;
    }
#if !PP_GLES
    // OpenGL ES 3.0 (WebGL 2) has all the renderer uses; a desktop context must be 3.3 core.
    if (epoxy_gl_version() < 33) {
        log.error("renderer: OpenGL 3.3 is needed, the context offers " +
                  std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
#endif
    auto r = std::make_unique<GlRenderer>(log);
    if (!r->init()) {
        return nullptr;
    }
    return r;
}

}  // namespace pp
