#include "engine/render/ui/ui_renderer.h"

#include "engine/render/gl/gl_api.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/render/gl/gl_program.h"
#include "engine/render/signal_palette.h"
#include "engine/render/ui/text_renderer.h"
#include "engine/render/ui/ui_solid_region.h"
#include "engine/ui/ui_layout.h"

namespace pp {

namespace {

const char* const k_vertex_shader = R"(
layout(location = 0) in vec4 a_pos_uv;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_size;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_fill;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_size;
out vec4 v_shape;
out vec4 v_fill;
void main() {
    v_uv = a_pos_uv.zw;
    v_color = a_color;
    v_size = a_size;
    v_shape = a_shape;
    v_fill = a_fill;
    gl_Position = vec4(a_pos_uv.xy / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are signed distances in pixels, so edges stay smooth at any size; fills cut by the
// element's own coordinates, so a bar empties from its origin side. A software rasteriser runs
// every branch of a shader for every pixel, so each kind of quad gets a program of its own with
// only its own part (SHAPE 0 rectangle, 1 ellipse, 2 text; OUTLINE; FILL 0 none, 1 a bar, 3 a
// clock); the sums are the same in each, so the pictures do not change.
const char* const k_fragment_shader = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_size;
in vec4 v_shape;
in vec4 v_fill;
uniform sampler2D u_tex;
out vec4 o_color;
const float PI = 3.14159265358979;
void main() {
    vec4 c = v_color;
#if SHAPE == 3
    // The fully covered middle of a shape: its colour as it is.
#elif SHAPE == 2
    c.a *= texture(u_tex, vec2(v_uv.x, 1.0 - v_uv.y)).r;
#else
    vec2 p = v_uv * v_size;
    vec2 h = v_size * 0.5;
    float d;
#if SHAPE == 1
    vec2 q = (p - h) / max(h, vec2(0.001));
    d = (length(q) - 1.0) * min(h.x, h.y);
#else
    float r = min(v_shape.x, min(h.x, h.y));
    vec2 q = abs(p - h) - (h - vec2(r));
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
#endif
    float cover = clamp(0.5 - d, 0.0, 1.0);
#if OUTLINE
    cover *= clamp(0.5 + d + v_shape.z, 0.0, 1.0);
#endif
    c.a *= cover;
#endif
#if FILL == 1
    int method = int(v_fill.x + 0.5);
    float amount = v_fill.y;
    bool flip = v_fill.z > 0.5;
    if (method == 1) {
        if ((flip ? 1.0 - v_uv.x : v_uv.x) > amount) discard;
    } else {
        if ((flip ? 1.0 - v_uv.y : v_uv.y) > amount) discard;
    }
#elif FILL == 3
    float amount = v_fill.y;
    vec2 q3 = v_uv - 0.5;
    if (v_fill.z > 0.5) q3 = -q3;
    float a = atan(q3.x, q3.y);
    if (v_fill.w < 0.5) a = -a;
    float t = fract(a / (2.0 * PI) + 1.0);
    if (t > amount) discard;
#endif
#if SHAPE != 3
    if (c.a <= 0.0) discard;
#endif
    o_color = c;
}
)";

constexpr float k_shape_rect = 0.0f;
constexpr float k_shape_ellipse = 1.0f;
constexpr float k_shape_text = 2.0f;

}  // namespace

UiRenderer::UiRenderer(Engine& engine) : m_engine(engine) {}

UiRenderer::~UiRenderer() {
    release_gl();
}

bool UiRenderer::init_gl() {
    if (m_gl_ready) {
        return true;
    }
    if (m_gl_failed || !SDL_GL_GetCurrentContext()) {
        return false;
    }
    // The plain rectangle is made now, so a shader that does not build shows at once; the other
    // kinds when first drawn.
    if (!program(0)) {
        m_gl_failed = true;
        return false;
    }
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attrib = [&](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 4, offsetof(Vertex, x));
    attrib(1, 4, offsetof(Vertex, r));
    attrib(2, 2, offsetof(Vertex, w));
    attrib(3, 4, offsetof(Vertex, radius));
    attrib(4, 4, offsetof(Vertex, fill_method));
    glBindVertexArray(0);
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    const std::uint8_t white = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_text = std::make_unique<TextRenderer>(m_engine.log());
    m_gl_ready = true;
    return true;
}

int UiRenderer::variant(float shape, float outline, const UiQuad* fill) {
    int f = 0;
    if (fill && fill->fill_method != FillMethod::None) {
        f = static_cast<int>(fill->fill_method) == 3 ? 2 : 1;
    }
    return static_cast<int>(shape) * 6 + (outline > 0.0f && shape != k_shape_text ? 3 : 0) + f;
}

const UiRenderer::Program* UiRenderer::program(int v) {
    Program& p = m_programs[static_cast<std::size_t>(v)];
    if (p.id || p.failed) {
        return p.id ? &p : nullptr;
    }
    char head[96];
    if (v == k_solid_variant) {
        std::snprintf(head, sizeof head, "#define SHAPE 3\n#define OUTLINE 0\n#define FILL 0\n");
    } else {
        std::snprintf(head, sizeof head, "#define SHAPE %d\n#define OUTLINE %d\n#define FILL %d\n", v / 6,
                      (v / 3) % 2, v % 3 == 2 ? 3 : v % 3);
    }
    const GLuint id =
        link_program({k_glsl_prelude, k_vertex_shader}, {k_glsl_prelude, head, k_fragment_shader},
                     "user interface", m_engine.log());
    if (!id) {
        p.failed = true;
        return nullptr;
    }
    p.id = id;
    p.u_screen = glGetUniformLocation(id, "u_screen");
    p.u_tex = glGetUniformLocation(id, "u_tex");
    return &p;
}

void UiRenderer::release_gl() {
    // GL objects can only go while their context is current; without one they went with it.
    if (m_gl_ready && SDL_GL_GetCurrentContext()) {
        for (auto& [key, t] : m_textures) {
            glDeleteTextures(1, &t.texture);
        }
        glDeleteTextures(1, &m_white);
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
        for (Program& p : m_programs) {
            glDeleteProgram(p.id);
        }
    }
    m_programs = {};
    m_vbo_capacity = 0;
    m_textures.clear();
    m_text.reset();
    m_gl_ready = false;
}

void UiRenderer::add_quad(const UiRect& r, const Color& c, float shape, float radius, float outline,
                          const UiQuad* fill, unsigned texture) {
    const int kind = variant(shape, outline, fill);
    const bool plain = texture == m_white && (shape == k_shape_rect || shape == k_shape_ellipse) &&
                       (!fill || fill->fill_method == FillMethod::None);
    // A big shape's fully covered middle skips the shape's sums, and blending when it is opaque:
    // full-screen panels and the scope's ring are most of the interface's pixels. Small ones stay
    // whole, where the extra pieces would cost more than they save.
    constexpr float k_min_solid_area = 64.0f * 64.0f;
    if (plain) {
        UiSolidRegion solid = ui_solid_region(r, shape == k_shape_ellipse, radius, outline);
        const auto area = [](const UiRect& a) {
            return UiSolidRegion::some(a) ? a.size().x * a.size().y : 0.0f;
        };
        if (area(solid.outer) < k_min_solid_area) {
            solid.outer = solid.inner = UiRect{};
        }
        if (area(solid.clear) < k_min_solid_area) {
            solid.clear = UiRect{};
        }
        if (!solid.empty()) {
            note_cover(solid, c);
            add_frame(r, r, solid.outer, c, shape, radius, outline, texture, kind);
            add_frame(r, solid.outer, solid.inner, c, shape, radius, outline, texture, k_solid_variant);
            if (solid.has_hole()) {
                // The hole's own edge; its middle, where nothing shows, is left out.
                add_frame(r, solid.inner, solid.clear, c, shape, radius, outline, texture, kind);
            }
            return;
        }
        if (solid.has_clear()) {
            add_frame(r, r, solid.clear, c, shape, radius, outline, texture, kind);
            return;
        }
    }
    add_piece(r, r, c, shape, radius, outline, fill, texture, kind);
}

void UiRenderer::note_cover(const UiSolidRegion& solid, const Color& c) {
    const Vec2 screen = m_engine.screen_size();
    if (c.a < 1.0f || solid.outer.min.x > 0.0f || solid.outer.min.y > 0.0f || solid.outer.max.x < screen.x ||
        solid.outer.max.y < screen.y) {
        return;
    }
    // Opaque over the whole screen but its hole: the world shows through the hole alone.
    UiRect open = solid.has_hole() ? solid.inner : UiRect{};
    if (m_world_window) {
        const UiRect& w = *m_world_window;
        open = UiRect{glm::max(open.min, w.min), glm::min(open.max, w.max)};
    }
    if (!UiSolidRegion::some(open)) {
        open = UiRect{};
    }
    m_world_window = open;
}

void UiRenderer::add_frame(const UiRect& r, const UiRect& area, const UiRect& hole, const Color& c,
                           float shape, float radius, float outline, unsigned texture, int kind) {
    if (!(hole.max.x > hole.min.x && hole.max.y > hole.min.y)) {
        add_piece(r, area, c, shape, radius, outline, nullptr, texture, kind);
        return;
    }
    // Rows above and below the hole, then its left and right.
    add_piece(r, UiRect{area.min, Vec2{area.max.x, hole.min.y}}, c, shape, radius, outline, nullptr, texture,
              kind);
    add_piece(r, UiRect{Vec2{area.min.x, hole.max.y}, area.max}, c, shape, radius, outline, nullptr, texture,
              kind);
    add_piece(r, UiRect{Vec2{area.min.x, hole.min.y}, Vec2{hole.min.x, hole.max.y}}, c, shape, radius,
              outline, nullptr, texture, kind);
    add_piece(r, UiRect{Vec2{hole.max.x, hole.min.y}, Vec2{area.max.x, hole.max.y}}, c, shape, radius,
              outline, nullptr, texture, kind);
}

void UiRenderer::add_piece(const UiRect& r, const UiRect& piece, const Color& c, float shape, float radius,
                           float outline, const UiQuad* fill, unsigned texture, int kind) {
    if (!(piece.max.x > piece.min.x && piece.max.y > piece.min.y)) {
        return;
    }
    const bool opaque = kind == k_solid_variant && c.a >= 1.0f;
    if (m_batches.empty() || m_batches.back().texture != texture || m_batches.back().variant != kind ||
        m_batches.back().opaque != opaque) {
        m_batches.push_back(Batch{texture, kind, opaque, static_cast<int>(m_vertices.size()), 0});
    }
    const Vec2 size = r.size();
    Vertex base{};
    base.r = c.r;
    base.g = c.g;
    base.b = c.b;
    base.a = c.a;
    base.w = size.x;
    base.h = size.y;
    base.radius = radius;
    base.shape = shape;
    base.outline = outline;
    if (fill) {
        base.fill_method = static_cast<float>(static_cast<int>(fill->fill_method));
        base.fill_amount = fill->fill_amount;
        base.fill_origin = static_cast<float>(fill->fill_origin);
        base.fill_clockwise = fill->fill_clockwise ? 1.0f : 0.0f;
    }
    // A corner on the quad's own edge is placed as the whole quad places it; one inside takes the
    // quad's coordinates there, so the shape comes out as for the whole.
    auto along = [](float at, float from, float to, float length, float& pos, float& t) {
        if (at == from) {
            t = 0.0f;
            pos = from;
        } else if (at == to) {
            t = 1.0f;
            pos = from + length;
        } else {
            t = (at - from) / length;
            pos = at;
        }
    };
    auto corner = [&](float u, float v) {
        Vertex x = base;
        along(u > 0.0f ? piece.max.x : piece.min.x, r.min.x, r.max.x, size.x, x.x, x.u);
        along(v > 0.0f ? piece.max.y : piece.min.y, r.min.y, r.max.y, size.y, x.y, x.v);
        m_vertices.push_back(x);
    };
    corner(0, 0);
    corner(1, 0);
    corner(1, 1);
    corner(0, 0);
    corner(1, 1);
    corner(0, 1);
    m_batches.back().count += 6;
}

std::size_t UiRenderer::GlyphHash::operator()(const GlyphKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    h ^=
        (static_cast<std::size_t>(k.px) * 4 + (k.bold ? 2 : 0) + static_cast<std::size_t>(k.outline) * 1024) +
        0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

const UiRenderer::GlyphTexture* UiRenderer::glyphs(const std::string& text, int px, bool bold, int outline) {
    auto it = m_textures.find(GlyphKeyView{text, px, bold, outline});
    if (it == m_textures.end()) {
        TextRenderer::Picture pic;
        if (!m_text->rasterise(text, px, bold, outline, pic)) {
            return nullptr;
        }
        GlyphTexture t;
        t.width = pic.width;
        t.height = pic.height;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pic.width, pic.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     pic.coverage.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        it = m_textures.emplace(GlyphKey{text, px, bold, outline}, t).first;
    }
    it->second.used = m_frame;
    return &it->second;
}

void UiRenderer::evict_textures() {
    // A countdown makes a new picture each second; the old ones go once unused for two seconds.
    if (m_frame % 60 != 0) {
        return;
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (m_frame - it->second.used > 120) {
            glDeleteTextures(1, &it->second.texture);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::prepare() {
    if (m_engine.headless() || !init_gl()) {
        return;
    }
    m_prepared_for = m_engine.frame_count();
    m_world_window.reset();
    ++m_frame;
    const Vec2 screen = m_engine.screen_size();
    build_ui_draw_list(collect_ui_elements(m_engine, screen), screen, m_list);
    recolour_signals(m_engine, m_list);
    m_vertices.clear();
    m_batches.clear();
    m_stats = UiRenderStats{};
    for (const UiDrawItem& item : m_list.items) {
        if (item.kind == UiDrawItem::Kind::Quad) {
            const UiQuad& q = item.quad;
            add_quad(q.rect, q.color, q.ellipse ? k_shape_ellipse : k_shape_rect, q.corner_radius,
                     q.outline_width, &q, m_white);
            ++m_stats.quads;
            continue;
        }
        const UiTextBlock& block = m_list.texts[static_cast<std::size_t>(item.text)];
        const int outline = static_cast<int>(std::lround(block.outline_width));
        const Vec2 at = glm::round(block.rect.min);
        for (const TextPiece& p : m_text->pieces(block)) {
            const Vec2 origin = p.origin + at;
            if (outline > 0 && block.outline_color.a > 0.0f) {
                if (const GlyphTexture* t = glyphs(p.text, p.style.size, p.style.bold, outline)) {
                    const Vec2 o = origin - Vec2{static_cast<float>(outline)};
                    Color c = block.outline_color;
                    c.a *= p.style.color.a;
                    add_quad(UiRect{o, o + Vec2{static_cast<float>(t->width), static_cast<float>(t->height)}},
                             c, k_shape_text, 0, 0, nullptr, t->texture);
                }
            }
            if (const GlyphTexture* t = glyphs(p.text, p.style.size, p.style.bold, 0)) {
                add_quad(UiRect{origin,
                                origin + Vec2{static_cast<float>(t->width), static_cast<float>(t->height)}},
                         p.style.color, k_shape_text, 0, 0, nullptr, t->texture);
                ++m_stats.text_pieces;
            }
        }
    }
    m_text->end_frame();
    evict_textures();
    m_stats.cached_textures = m_textures.size();
    // Only a window the opaque middles will really cover once drawn.
    if (m_world_window && !program(k_solid_variant)) {
        m_world_window.reset();
    }
}

void UiRenderer::render() {
    if (m_engine.headless() || !init_gl()) {
        return;
    }
    if (m_prepared_for != m_engine.frame_count()) {
        prepare();
    }
    m_prepared_for = ~std::uint64_t{0};
    const Vec2 screen = m_engine.screen_size();
    if (m_vertices.empty()) {
        return;
    }
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Written into the storage it has (the last frame is finished by now); new storage, which a
    // software driver allocates afresh, only when the interface grows.
    const std::size_t bytes = m_vertices.size() * sizeof(Vertex);
    if (bytes > m_vbo_capacity) {
        m_vbo_capacity = std::max(bytes, m_vbo_capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vbo_capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_vertices.data());
    int bound = -1;
    bool blend_off = false;
    for (const Batch& b : m_batches) {
        const Program* p = program(b.variant);
        if (!p) {
            continue;
        }
        if (b.variant != bound) {
            glUseProgram(p->id);
            glUniform2f(p->u_screen, screen.x, screen.y);
            glUniform1i(p->u_tex, 0);
            bound = b.variant;
        }
        if (b.opaque != blend_off) {
            if (b.opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
            }
            blend_off = b.opaque;
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++m_stats.draw_calls;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace pp
