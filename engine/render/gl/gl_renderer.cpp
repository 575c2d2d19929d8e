// Epoxy first: it must come before anything else that declares GL.
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/shaders.h"

namespace pp {

bool gl_context_current() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {

struct Instance {
    float model[16];
    float color[4];
    float params[4];  // emission, fog, outline width, unused
};
static_assert(sizeof(Instance) == 96, "instance layout is read by the shaders as 6 vec4s");

constexpr GLuint k_instance_first_location = 3;
constexpr int k_instance_vec4s = 6;

const void* offset_ptr(std::size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

GLuint compile(GLenum type, const char* source, Log& log) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof(info) - 1, nullptr, info);
        log.error(std::string("renderer: a shader did not compile: ") + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs_source, const char* fs_source, Log& log) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vs_source, log);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fs_source, log);
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        if (fs) {
            glDeleteShader(fs);
        }
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(p, sizeof(info) - 1, nullptr, info);
        log.error(std::string("renderer: a shader program did not link: ") + info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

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

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei index_count = 0;
    std::uint32_t version = 0;
    std::uint64_t last_used = 0;
};

struct Batch {
    const Mesh* mesh = nullptr;
    bool double_sided = false;
    std::size_t first = 0;  // in instances
    std::size_t count = 0;
};

class GlRenderer final : public RenderBackend {
  public:
    explicit GlRenderer(Log& log) : m_log(log) {}
    ~GlRenderer() override {
        // The context may be gone already at exit; deleting names then is harmless for GL, but
        // skip it when nothing is current.
        if (!gl_context_current()) {
            return;
        }
        for (auto& [id, m] : m_meshes) {
            release(m);
        }
        glDeleteBuffers(1, &m_instance_vbo);
        glDeleteProgram(m_lit);
        glDeleteProgram(m_shadow);
        glDeleteProgram(m_outline);
    }

    bool init() {
        m_lit = link(gl_shaders::k_lit_vertex, gl_shaders::k_lit_fragment, m_log);
        m_shadow = link(gl_shaders::k_shadow_vertex, gl_shaders::k_shadow_fragment, m_log);
        m_outline = link(gl_shaders::k_outline_vertex, gl_shaders::k_outline_fragment, m_log);
        if (!m_lit || !m_shadow || !m_outline) {
            return false;
        }
        glGenBuffers(1, &m_instance_vbo);
        return true;
    }

    void draw(const CameraView& cam, const FrameLighting& light, const DrawList& list) override {
        const GLsizei w = static_cast<GLsizei>(std::max(1.0f, cam.viewport.x));
        const GLsizei h = static_cast<GLsizei>(std::max(1.0f, cam.viewport.y));
        glViewport(0, 0, w, h);
        if (cam.clear == CameraClear::SolidColor) {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == CameraClear::DepthOnly) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const Mat4 view_proj = cam.projection * cam.view;

        // Every instance of this view goes into one buffer, uploaded once.
        m_instances.clear();
        m_opaque_batches.clear();
        m_transparent_batches.clear();
        m_outline_batches.clear();

        m_order.resize(list.opaque.size());
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            const DrawItem& x = list.opaque[a];
            const DrawItem& y = list.opaque[b];
            if (x.mesh != y.mesh) {
                return x.mesh->id() < y.mesh->id();
            }
            return x.double_sided < y.double_sided;
        });
        for (const std::size_t i : m_order) {
            add_item(list.opaque[i], m_opaque_batches);
        }
        const std::size_t shadow_first = m_instances.size();
        for (const ShadowItem& s : list.shadows) {
            Instance inst{};
            Mat4 m(1.0f);
            m[0][0] = 2.0f * s.radius;
            m[2][2] = 2.0f * s.radius;
            m[3] = Vec4(s.position, 1.0f);
            put(inst, m, Color{0.0f, 0.0f, 0.0f, s.opacity}, 0.0f, 0.0f, 0.0f);
            m_instances.push_back(inst);
        }
        for (const DrawItem& item : list.transparent) {
            add_item(item, m_transparent_batches, /*merge_only_consecutive=*/true);
        }
        for (const OutlineItem& o : list.outlines) {
            Instance inst{};
            put(inst, o.model, o.color, 0.0f, 0.0f, o.width);
            push_instance(inst, o.mesh, false, m_outline_batches, true);
        }
        if (m_instances.empty()) {
            return;
        }
        upload_instances();

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Outward faces wind clockwise on screen in the left-handed view.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);

        glUseProgram(m_lit);
        set_lit_uniforms(view_proj, cam.position, light);
        draw_batches(m_opaque_batches);

        if (!list.shadows.empty()) {
            glUseProgram(m_shadow);
            glUniformMatrix4fv(glGetUniformLocation(m_shadow, "u_view_proj"), 1, GL_FALSE,
                               glm::value_ptr(view_proj));
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
            glDisable(GL_CULL_FACE);
            Batch b{Mesh::unit_plane().get(), true, shadow_first, list.shadows.size()};
            draw_batch(b);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        if (!m_transparent_batches.empty()) {
            glUseProgram(m_lit);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            draw_batches(m_transparent_batches);
        }

        if (!m_outline_batches.empty()) {
            draw_outlines(view_proj, cam, light);
        }

        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glFrontFace(GL_CCW);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    void end_frame() override {
        ++m_frame;
        m_last_stats = m_stats;
        m_stats = RenderStats{};
        // Meshes nobody drew for a while (their owners are likely gone) give their buffers back.
        if (m_frame % 300 == 0) {
            for (auto it = m_meshes.begin(); it != m_meshes.end();) {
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
    void add_item(const DrawItem& item, std::vector<Batch>& batches, bool merge_only_consecutive = false) {
        Instance inst{};
        put(inst, item.model, item.color, item.emission, item.fog ? 1.0f : 0.0f, 0.0f);
        push_instance(inst, item.mesh, item.double_sided, batches, merge_only_consecutive);
    }

    void push_instance(const Instance& inst, const Mesh* mesh, bool double_sided, std::vector<Batch>& batches,
                       bool /*consecutive*/) {
        // Callers hand items grouped (opaque sorted, transparent in order): extend the last batch
        // while the mesh and the face mode stay the same.
        if (batches.empty() || batches.back().mesh != mesh || batches.back().double_sided != double_sided ||
            batches.back().first + batches.back().count != m_instances.size()) {
            batches.push_back(Batch{mesh, double_sided, m_instances.size(), 0});
        }
        m_instances.push_back(inst);
        ++batches.back().count;
    }

    void upload_instances() {
        glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
        const std::size_t bytes = m_instances.size() * sizeof(Instance);
        if (bytes > m_instance_capacity) {
            m_instance_capacity = std::max(bytes, m_instance_capacity * 2);
        }
        // Orphan the old storage so the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instance_capacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_instances.data());
    }

    void set_lit_uniforms(const Mat4& view_proj, const Vec3& eye, const FrameLighting& l) {
        if (m_lit_locations_ready == false) {
            m_u_view_proj = glGetUniformLocation(m_lit, "u_view_proj");
            m_u_camera = glGetUniformLocation(m_lit, "u_camera");
            m_u_light_dir = glGetUniformLocation(m_lit, "u_light_dir");
            m_u_light_color = glGetUniformLocation(m_lit, "u_light_color");
            m_u_sky = glGetUniformLocation(m_lit, "u_sky");
            m_u_ground = glGetUniformLocation(m_lit, "u_ground");
            m_u_fog = glGetUniformLocation(m_lit, "u_fog");
            m_u_fog_range = glGetUniformLocation(m_lit, "u_fog_range");
            m_lit_locations_ready = true;
        }
        const Vec3 dir =
            glm::length(l.light_direction) > 1e-6f ? glm::normalize(l.light_direction) : vec3::down;
        glUniformMatrix4fv(m_u_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3f(m_u_camera, eye.x, eye.y, eye.z);
        glUniform3f(m_u_light_dir, dir.x, dir.y, dir.z);
        glUniform3f(m_u_light_color, l.light_color.r * l.light_intensity, l.light_color.g * l.light_intensity,
                    l.light_color.b * l.light_intensity);
        glUniform3f(m_u_sky, l.ambient_sky.r, l.ambient_sky.g, l.ambient_sky.b);
        glUniform3f(m_u_ground, l.ambient_ground.r, l.ambient_ground.g, l.ambient_ground.b);
        glUniform4f(m_u_fog, l.fog_color.r, l.fog_color.g, l.fog_color.b, l.fog ? 1.0f : 0.0f);
        glUniform2f(m_u_fog_range, l.fog_start, l.fog_end);
    }

    void draw_batches(const std::vector<Batch>& batches) {
        for (const Batch& b : batches) {
            draw_batch(b);
        }
    }

    void draw_batch(const Batch& b) {
        GpuMesh* gm = gpu_mesh(*b.mesh);
        if (!gm || gm->index_count == 0 || b.count == 0) {
            return;
        }
        if (b.double_sided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        glBindVertexArray(gm->vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
        const std::size_t base = b.first * sizeof(Instance);
        for (int k = 0; k < k_instance_vec4s; ++k) {
            glVertexAttribPointer(k_instance_first_location + static_cast<GLuint>(k), 4, GL_FLOAT, GL_FALSE,
                                  sizeof(Instance), offset_ptr(base + static_cast<std::size_t>(k) * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, gm->index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++m_stats.draw_calls;
        m_stats.triangles += static_cast<std::size_t>(gm->index_count / 3) * b.count;
    }

    int stencil_bits() {
        GLint fbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        const GLenum attachment = fbo == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_NONE) {
            return 0;
        }
        GLint bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        return bits;
    }

    void draw_outlines(const Mat4& view_proj, const CameraView& cam, const FrameLighting& light) {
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
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glUseProgram(m_lit);
            draw_batches(m_outline_batches);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        glUseProgram(m_outline);
        glUniformMatrix4fv(glGetUniformLocation(m_outline, "u_view_proj"), 1, GL_FALSE,
                           glm::value_ptr(view_proj));
        glUniform2f(glGetUniformLocation(m_outline, "u_viewport"), cam.viewport.x, cam.viewport.y);
        draw_batches(m_outline_batches);
        if (!stencil) {
            // Without a stencil buffer the outlined shapes are drawn again on top of their rims.
            glUseProgram(m_lit);
            set_lit_uniforms(view_proj, cam.position, light);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            draw_batches(m_outline_batches);
        }
        glDisable(GL_STENCIL_TEST);
    }

    GpuMesh* gpu_mesh(const Mesh& mesh) {
        GpuMesh& gm = m_meshes[mesh.id()];
        gm.last_used = m_frame;
        if (gm.vao && gm.version == mesh.version()) {
            return &gm;
        }
        if (!gm.vao) {
            glGenVertexArrays(1, &gm.vao);
            glGenBuffers(1, &gm.vbo);
            glGenBuffers(1, &gm.ebo);
        }
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              offset_ptr(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              offset_ptr(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              offset_ptr(offsetof(MeshVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
        for (int k = 0; k < k_instance_vec4s; ++k) {
            const GLuint loc = k_instance_first_location + static_cast<GLuint>(k);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  offset_ptr(static_cast<std::size_t>(k) * 16));
            glVertexAttribDivisor(loc, 1);
        }
        gm.index_count = static_cast<GLsizei>(mesh.indices.size());
        gm.version = mesh.version();
        return &gm;
    }

    static void release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        m = GpuMesh{};
    }

    Log& m_log;
    GLuint m_lit = 0;
    GLuint m_shadow = 0;
    GLuint m_outline = 0;
    GLuint m_instance_vbo = 0;
    std::size_t m_instance_capacity = 0;
    bool m_lit_locations_ready = false;
    GLint m_u_view_proj = -1;
    GLint m_u_camera = -1;
    GLint m_u_light_dir = -1;
    GLint m_u_light_color = -1;
    GLint m_u_sky = -1;
    GLint m_u_ground = -1;
    GLint m_u_fog = -1;
    GLint m_u_fog_range = -1;
    std::unordered_map<std::uint64_t, GpuMesh> m_meshes;
    std::vector<Instance> m_instances;
    std::vector<std::size_t> m_order;
    std::vector<Batch> m_opaque_batches;
    std::vector<Batch> m_transparent_batches;
    std::vector<Batch> m_outline_batches;
    std::uint64_t m_frame = 0;
    RenderStats m_stats;
    RenderStats m_last_stats;
};

}  // namespace

std::unique_ptr<RenderBackend> make_gl_backend(Log& log) {
    if (!gl_context_current()) {
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        log.error("renderer: OpenGL 3.3 is needed, the context offers " +
                  std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
    auto r = std::make_unique<GlRenderer>(log);
    if (!r->init()) {
        return nullptr;
    }
    return r;
}

}  // namespace pp
