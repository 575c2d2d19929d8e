/*
 * Draws the interface's quads and labels with as few GL calls as it can. prepare() does the work
 * of a frame on the CPU: it turns the draw list into pieces of four vertices, gives each piece to
 * a batch, and then lays the vertices out batch by batch. render() sends waiting label pictures
 * and changed vertices, then makes one draw call per batch; it runs prepare() itself when that has
 * not happened for the current frame count. Label pictures are cached between frames, and the list
 * of waiting uploads points into that cache, so both have to be cleared or rebuilt together.
 */
#include "engine/render/ui/ui_renderer.h"

#include "engine/render/gl/gl_api.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/render/gl/gl_program.h"
#include "engine/render/signal_palette.h"
#include "engine/render/ui/shelf_packer.h"
#include "engine/render/ui/text_renderer.h"
#include "engine/render/ui/ui_solid_region.h"
#include "engine/ui/ui_layout.h"

namespace pp {

namespace {

// Positions come in pixels with the origin at the bottom left: on a screen 1920 wide, x = 0 gives
// -1, 960 gives 0 and 1920 gives 1. The locations must match the attrib() calls in init_gl().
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
    c.a *= texture(u_tex, v_uv).r;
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

// These values go into the vertices and are also multiplied by 6 in variant(), so they have to
// stay equal to the SHAPE numbers the fragment shader tests.
constexpr float k_shape_rect = 0.0f;
constexpr float k_shape_ellipse = 1.0f;
constexpr float k_shape_text = 2.0f;
// In the numbering of variant() this is 2 * 6 + 0 + 0.
const int k_text_variant = 12;  // a label: shape 2, no outline, no fill

// Labels share one texture this size; a picture that does not fit gets one of its own.
constexpr int k_atlas_size = 2048;
// How far back a new piece looks for a batch of its kind to join.
constexpr int k_batch_lookback = 32;

// Labels are drawn texel for texel; the edge never repeats the far side.
void filter_label_texture() {
    // Acts on the texture bound at the moment. The default minifying filter expects mipmaps, and
    // none are made here, so without this line the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The comparisons are strict, so rectangles that only touch do not overlap: 0 to 10 and 10 to 20
// share an edge but no pixel.
bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

UiRenderer::UiRenderer(Engine& engine) : m_engine(engine) {}

UiRenderer::~UiRenderer() {
    release_gl();
}

// Only notes the wish. prepare() makes the switch before it builds a frame, because switching
// drops the cached pictures that a frame already prepared refers to.
void UiRenderer::set_batching(bool on) {
    m_batching_next = on;
}

// Called at the start of both prepare() and render(), so it returns early once done. A missing
// context is tried again on the next call, while a failed shader is remembered and not tried
// again.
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
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The vertex array remembers the index buffer and the attribute setup, so render() gets them
    // back by binding the array. It does not remember the GL_ARRAY_BUFFER binding, which is why
    // render() binds that one again before uploading.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attrib = [&](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // Each attribute reads a run of neighbouring floats starting at the named member, so the order
    // of members in Vertex matters: the shader takes the outline from the third float after the
    // start of attribute 3, and the fill amount from the second of attribute 4.
    attrib(0, 4, offsetof(Vertex, x));
    attrib(1, 4, offsetof(Vertex, r));
    attrib(2, 2, offsetof(Vertex, w));
    attrib(3, 4, offsetof(Vertex, radius));
    attrib(4, 4, offsetof(Vertex, fill_method));
    glBindVertexArray(0);
    glGenTextures(1, &m_atlas);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    // Reserves storage without contents. upload_to_atlas() later writes each picture together with
    // its border, so no label relies on what was there before.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, k_atlas_size, k_atlas_size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    filter_label_texture();
    m_packer = std::make_unique<ShelfPacker>(k_atlas_size, k_atlas_size);
    m_text = std::make_unique<TextRenderer>(m_engine.log());
    m_gl_ready = true;
    return true;
}

// Numbers the kinds of quad as shape * 6, plus 3 when outlined, plus 0 to 2 for the fill. An
// ellipse with an outline and fill method 3 gives 6 + 3 + 2 = 11. Text ignores the outline here
// because its outline is already part of the picture.
int UiRenderer::variant(float shape, float outline, const UiQuad* fill) {
    int f = 0;
    if (fill && fill->fill_method != FillMethod::None) {
        f = static_cast<int>(fill->fill_method) == 3 ? 2 : 1;
    }
    return static_cast<int>(shape) * 6 + (outline > 0.0f && shape != k_shape_text ? 3 : 0) + f;
}

// Returns the program of a kind, building it on first use, or null when it does not build. The
// failure is kept, so a broken kind is not compiled again on every frame.
UiRenderer::Program* UiRenderer::program(int v) {
    Program& p = m_programs[static_cast<std::size_t>(v)];
    if (p.id || p.failed) {
        return p.id ? &p : nullptr;
    }
    char head[96];
    if (v == k_solid_variant) {
        std::snprintf(head, sizeof head, "#define SHAPE 3\n#define OUTLINE 0\n#define FILL 0\n");
    } else {
        // Undoes the sum made in variant(): 11 gives shape 11 / 6 = 1, outline (11 / 3) % 2 = 1
        // and remainder 2, which stands for FILL 3.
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
    // The sampler reads unit 0, which a new program's uniforms already say.
    p.id = id;
    p.u_screen = glGetUniformLocation(id, "u_screen");
    return &p;
}

void UiRenderer::release_gl() {
    // GL objects can only go while their context is current; without one they went with it.
    if (m_gl_ready && SDL_GL_GetCurrentContext()) {
        for (auto& [key, t] : m_textures) {
            if (t.texture) {
                glDeleteTextures(1, &t.texture);
            }
        }
        glDeleteTextures(1, &m_atlas);
        glDeleteBuffers(1, &m_ibo);
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
        // Kinds that were not built have id 0, which glDeleteProgram ignores.
        for (Program& p : m_programs) {
            glDeleteProgram(p.id);
        }
    }
    m_programs = {};
    // These sizes and the copy of the vertices describe buffers that are gone. If they were kept,
    // a later init_gl() would make new buffers and render() would believe they were already
    // filled.
    m_vbo_capacity = 0;
    m_index_quads = 0;
    m_uploaded.clear();
    m_pending.clear();
    m_textures.clear();
    m_packer.reset();
    m_text.reset();
    m_gl_ready = false;
}

// Splits a large plain shape into a rim drawn with the shape's own program and a middle drawn with
// the solid one. A quad with a fill stays whole, as its fill has to be tested at every pixel.
void UiRenderer::add_quad(const UiRect& r, const Color& c, float shape, float radius, float outline,
                          const UiQuad* fill) {
    const int kind = variant(shape, outline, fill);
    const bool plain = (shape == k_shape_rect || shape == k_shape_ellipse) &&
                       (!fill || fill->fill_method == FillMethod::None);
    // A big shape's fully covered middle skips the shape's sums, and blending when it is opaque:
    // full-screen panels and the scope's ring are most of the interface's pixels. Small ones stay
    // whole, where the extra pieces would cost more than they save.
    constexpr float k_min_solid_area = 64.0f * 64.0f;
    if (plain) {
        UiSolidRegion solid = ui_solid_region(r, shape == k_shape_ellipse, radius, outline);
        // A square-cornered box on whole pixels covers every pixel centre in it fully, to its
        // edges: no rim of shape sums, and a full-screen one hides the world.
        if (shape == k_shape_rect && radius <= 0.0f && outline <= 0.0f && r.min == glm::floor(r.min) &&
            r.max == glm::floor(r.max)) {
            solid = UiSolidRegion{r, UiRect{}, UiRect{}};
        }
        const auto area = [](const UiRect& a) {
            return UiSolidRegion::some(a) ? a.size().x * a.size().y : 0.0f;
        };
        // The limit is 4096 pixels: a middle of 80 by 50 (4000) is dropped, one of 100 by 50
        // (5000) is kept. The inner rectangle goes with the outer one, since it is only the hole
        // in it.
        if (area(solid.outer) < k_min_solid_area) {
            solid.outer = solid.inner = UiRect{};
        }
        // With no clear part left, the whole inside of the hole is drawn with the shape's program,
        // which discards the pixels it does not cover.
        if (area(solid.clear) < k_min_solid_area) {
            solid.clear = UiRect{};
        }
        if (!solid.empty()) {
            note_cover(solid, c);
            // The rim, from the quad's edge to the solid middle. When the middle is the whole
            // quad, all four strips have no area and add_piece() drops them.
            add_frame(r, r, solid.outer, c, shape, radius, outline, kind);
            add_frame(r, solid.outer, solid.inner, c, shape, radius, outline, k_solid_variant);
            if (solid.has_hole()) {
                // The hole's own edge; its middle, where nothing shows, is left out.
                add_frame(r, solid.inner, solid.clear, c, shape, radius, outline, kind);
            }
            return;
        }
        // A thin outline around a large shape: no solid part is big enough, but the empty middle
        // is, so only the frame around it is drawn.
        if (solid.has_clear()) {
            add_frame(r, r, solid.clear, c, shape, radius, outline, kind);
            return;
        }
    }
    add_piece(r, r, c, shape, radius, outline, fill, kind);
}

// Finds where the picture lies. One with a texture of its own fills that texture; the others are
// found by their texel position in the shared one.
void UiRenderer::add_text_quad(const UiRect& r, const Color& c, const GlyphTexture& t) {
    TexturePlace place;
    place.width = static_cast<float>(t.width);
    place.height = static_cast<float>(t.height);
    if (t.texture) {
        place.texture = t.texture;
        place.texture_width = place.width;
        place.texture_height = place.height;
    } else {
        place.texture = m_atlas;
        place.x = static_cast<float>(t.x);
        place.y = static_cast<float>(t.y);
        place.texture_width = place.texture_height = static_cast<float>(k_atlas_size);
    }
    add_piece(r, r, c, k_shape_text, 0, 0, nullptr, k_text_variant, &place);
}

// Narrows the part of the screen where the world can still be seen. With no value the world shows
// everywhere, and an empty rectangle means it shows nowhere. A translucent shape, or one that
// leaves any screen edge free, changes nothing.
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
        // Several covers leave only what all their holes share: holes from x = 100 to 500 and from
        // 300 to 900 leave 300 to 500. Holes that do not meet give a minimum above the maximum,
        // which is turned into the empty rectangle below.
        open = UiRect{glm::max(open.min, w.min), glm::min(open.max, w.max)};
    }
    if (!UiSolidRegion::some(open)) {
        open = UiRect{};
    }
    m_world_window = open;
}

// Draws an area without its hole as four strips that do not overlap, so a translucent colour is
// not blended twice. An area of 100 by 100 with a hole from 20 to 80 gives two rows of 100 by 20
// and two sides of 20 by 60. The hole must lie inside the area.
void UiRenderer::add_frame(const UiRect& r, const UiRect& area, const UiRect& hole, const Color& c,
                           float shape, float radius, float outline, int kind) {
    if (!(hole.max.x > hole.min.x && hole.max.y > hole.min.y)) {
        add_piece(r, area, c, shape, radius, outline, nullptr, kind);
        return;
    }
    // Rows above and below the hole, then its left and right.
    add_piece(r, UiRect{area.min, Vec2{area.max.x, hole.min.y}}, c, shape, radius, outline, nullptr, kind);
    add_piece(r, UiRect{Vec2{area.min.x, hole.max.y}, area.max}, c, shape, radius, outline, nullptr, kind);
    add_piece(r, UiRect{Vec2{area.min.x, hole.min.y}, Vec2{hole.min.x, hole.max.y}}, c, shape, radius,
              outline, nullptr, kind);
    add_piece(r, UiRect{Vec2{hole.max.x, hole.min.y}, Vec2{area.max.x, hole.max.y}}, c, shape, radius,
              outline, nullptr, kind);
}

// Returns the index of the batch a piece is to join, adding a new batch when none will do.
int UiRenderer::batch_for(const UiRect& rect, unsigned texture, int kind, bool opaque) {
    // Pieces that share no pixel can be drawn in either order, so a piece moves back past any
    // batch it does not overlap to the newest one of its own kind.
    if (m_batching) {
        const int oldest = std::max(0, static_cast<int>(m_batches.size()) - k_batch_lookback);
        for (int b = static_cast<int>(m_batches.size()) - 1; b >= oldest; --b) {
            const Batch& batch = m_batches[static_cast<std::size_t>(b)];
            // This test comes before the overlap test because joining a batch is right even when
            // the piece overlaps it: the piece is drawn after the batch's earlier ones.
            if (batch.texture == texture && batch.variant == kind && batch.opaque == opaque) {
                return b;
            }
            // The bounds are a quick first test. They can be much larger than what is drawn: two
            // labels in opposite corners span the whole screen, so on a hit the batch's pieces are
            // tested one by one.
            if (!overlap(batch.bounds, rect)) {
                continue;
            }
            bool blocked = false;
            for (int p = batch.last_piece; p >= 0 && !blocked;
                 p = m_pieces[static_cast<std::size_t>(p)].previous) {
                blocked = overlap(m_pieces[static_cast<std::size_t>(p)].rect, rect);
            }
            // The piece must be drawn after this batch, so it cannot join anything older.
            if (blocked) {
                break;
            }
        }
    }
    Batch fresh;
    fresh.texture = texture;
    fresh.variant = kind;
    fresh.opaque = opaque;
    // Starting from the piece itself keeps the bounds tight, since add_piece() only ever widens
    // them.
    fresh.bounds = rect;
    m_batches.push_back(fresh);
    return static_cast<int>(m_batches.size()) - 1;
}

// Adds one part of the quad r as four vertices and one Piece. The vertices of piece i start at
// m_quads[i * 4], which order_quads() relies on, so both lists must grow together.
void UiRenderer::add_piece(const UiRect& r, const UiRect& piece, const Color& c, float shape, float radius,
                           float outline, const UiQuad* fill, int kind, const TexturePlace* tex) {
    // Written as a negated test so that a NaN coordinate is rejected along with an empty piece.
    if (!(piece.max.x > piece.min.x && piece.max.y > piece.min.y)) {
        return;
    }
    // Other kinds can have partly covered pixels at their edges and need blending even when their
    // colour is opaque.
    const bool opaque = kind == k_solid_variant && c.a >= 1.0f;
    const Vec2 size = r.size();
    // Fields not set below get the same value every frame, which matters because render() compares
    // vertices byte by byte to find what changed.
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
            // A quad from 10 to 110 cut at 35 gives t = 25 / 100 = 0.25. Neighbouring pieces work
            // out the same value at a shared cut, so the shape runs on across it.
            t = (at - from) / length;
            pos = at;
        }
    };
    auto corner = [&](float u, float v) {
        Vertex x = base;
        along(u > 0.0f ? piece.max.x : piece.min.x, r.min.x, r.max.x, size.x, x.x, x.u);
        along(v > 0.0f ? piece.max.y : piece.min.y, r.min.y, r.max.y, size.y, x.y, x.v);
        if (tex) {
            // The picture's rows run from the top.
            x.u = (tex->x + x.u * tex->width) / tex->texture_width;
            // For a picture 20 texels high at y = 1 in the shared texture, the quad's top edge
            // reads row 1 / 2048 and its bottom edge 21 / 2048.
            x.v = (tex->y + (1.0f - x.v) * tex->height) / tex->texture_height;
        }
        m_quads.push_back(x);
    };
    // Drawn as the triangles (0, 1, 2) and (0, 2, 3).
    corner(0, 0);
    corner(1, 0);
    corner(1, 1);
    corner(0, 1);
    // The reference below is taken only after this call, because adding a batch can move the whole
    // list.
    const int b = batch_for(piece, tex ? tex->texture : 0, kind, opaque);
    Batch& batch = m_batches[static_cast<std::size_t>(b)];
    batch.bounds = UiRect{glm::min(batch.bounds.min, piece.min), glm::max(batch.bounds.max, piece.max)};
    // Links the piece to the one before it in its batch, forming the chain batch_for() walks from
    // newest to oldest. The old last_piece must be read before the next line replaces it.
    m_pieces.push_back(Piece{piece, b, batch.last_piece});
    batch.last_piece = static_cast<int>(m_pieces.size()) - 1;
    ++batch.count;
}

// A counting sort that puts the vertices of each batch side by side. Pieces in batches 0, 1, 0 go
// to places 0, 2, 1. Pieces of one batch keep their order, which matters where they overlap.
void UiRenderer::order_quads() {
    m_fill_at.resize(m_batches.size());
    int at = 0;
    for (std::size_t b = 0; b < m_batches.size(); ++b) {
        m_batches[b].first = at;
        m_fill_at[b] = at;
        at += m_batches[b].count;
    }
    m_vertices.resize(static_cast<std::size_t>(at) * 4);
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const int to = m_fill_at[static_cast<std::size_t>(m_pieces[i].batch)]++;
        std::memcpy(&m_vertices[static_cast<std::size_t>(to) * 4], &m_quads[i * 4], 4 * sizeof(Vertex));
    }
}

// Takes a view of the key, so looking up a label copies no text.
std::size_t UiRenderer::GlyphHash::operator()(const GlyphKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    // Packs size, weight and outline into one number before mixing: size 20, bold, outline 2 gives
    // 80 + 2 + 2048 = 2130. Large sizes can run into the outline's bits, which only makes equal
    // hashes more likely.
    h ^=
        (static_cast<std::size_t>(k.px) * 4 + (k.bold ? 2 : 0) + static_cast<std::size_t>(k.outline) * 1024) +
        0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Returns the cached picture of a string, making and placing it on first use. Null means it could
// not be rasterised; that is not remembered, so the next call tries again.
const UiRenderer::GlyphTexture* UiRenderer::glyphs(const std::string& text, int px, bool bold, int outline) {
    auto it = m_textures.find(GlyphKeyView{text, px, bold, outline});
    if (it == m_textures.end()) {
        TextRenderer::Picture pic;
        if (!m_text->rasterise(text, px, bold, outline, pic)) {
            return nullptr;
        }
        ++m_stats.rasterised;
        GlyphTexture t;
        t.width = pic.width;
        t.height = pic.height;
        t.coverage = std::move(pic.coverage);
        it = m_textures.emplace(GlyphKey{text, px, bold, outline}, std::move(t)).first;
        // store() puts the address of the cached entry in m_pending, so it has to be given the
        // entry in the map and not the local one.
        store(it->second);
    }
    it->second.used = m_frame;
    return &it->second;
}

// Gives a picture room in the shared texture or, failing that, a texture of its own, and queues it
// for render() to upload. The coverage bytes stay with the entry, as a repack sends them again.
void UiRenderer::store(GlyphTexture& t) {
    // A border of empty texels keeps a neighbour's edge out of the picture's filtering.
    const bool fits = t.width + 2 <= k_atlas_size && t.height + 2 <= k_atlas_size;
    if (m_batching && fits) {
        // The packer is asked for the picture with its border, so the picture itself starts one
        // texel further in: room at (0, 0) puts it at (1, 1).
        if (const auto at = m_packer->place(t.width + 2, t.height + 2)) {
            t.texture = 0;
            t.x = at->x + 1;
            t.y = at->y + 1;
            m_pending.push_back(&t);
            return;
        }
        // Reached only by a picture that could fit an emptier texture. One that is too large for
        // it does not ask for a repack.
        m_atlas_full = true;
    }
    if (!t.texture) {
        glGenTextures(1, &t.texture);
    }
    m_pending.push_back(&t);
}

// Needs the shared texture bound and an unpack alignment of 1. A 3 by 2 picture is framed to 5 by
// 4, with its first row starting at byte 6; the zeros around it also wipe what an earlier label
// left there.
void UiRenderer::upload_to_atlas(const GlyphTexture& t) {
    const std::size_t w = static_cast<std::size_t>(t.width) + 2;
    std::vector<std::uint8_t> framed(w * (static_cast<std::size_t>(t.height) + 2), 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(t.height); ++y) {
        std::memcpy(&framed[(y + 1) * w + 1], &t.coverage[y * static_cast<std::size_t>(t.width)],
                    static_cast<std::size_t>(t.width));
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, t.x - 1, t.y - 1, t.width + 2, t.height + 2, GL_RED, GL_UNSIGNED_BYTE,
                    framed.data());
}

void UiRenderer::evict_textures() {
    // A countdown makes a new picture each second; the old ones go once unused for two seconds
    // (their room in the shared texture comes back when it is repacked).
    if (m_frame % 60 != 0) {
        return;
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // With a sweep every 60 frames, a picture goes between 121 and 180 frames after its last
        // use.
        if (m_frame - it->second.used > 120) {
            if (it->second.texture) {
                glDeleteTextures(1, &it->second.texture);
            }
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::repack_atlas() {
    // Last frame's labels, tallest first, which packs shelves tightly; the rest are made again
    // when next seen.
    std::vector<GlyphTexture*> keep;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // m_frame still names the frame prepared last. If it is 200, pictures used in 199 or 200
        // stay and one last used in 198 goes.
        if (it->second.used + 1 < m_frame) {
            if (it->second.texture) {
                glDeleteTextures(1, &it->second.texture);
            }
            it = m_textures.erase(it);
        } else {
            keep.push_back(&it->second);
            ++it;
        }
    }
    std::sort(keep.begin(), keep.end(),
              [](const GlyphTexture* a, const GlyphTexture* b) { return a->height > b->height; });
    m_packer->clear();
    // Old entries may point at pictures just erased, and store() queues every kept one again.
    m_pending.clear();
    m_atlas_full = false;
    for (GlyphTexture* t : keep) {
        // store() sets the texture to 0 when a picture moves into the shared one, so its former
        // texture is remembered here to be deleted.
        const unsigned own = t->texture;
        store(*t);
        if (own && !t->texture) {
            glDeleteTextures(1, &own);
        }
    }
    m_repacked_at = m_frame;
}

// Builds the frame's vertices and batches without drawing. A second call with the same frame count
// does nothing. The batching switch and the repack come first, because the quads built afterwards
// store texture positions.
void UiRenderer::prepare() {
    if (m_engine.headless() || !init_gl() || m_prepared_for == m_engine.frame_count()) {
        return;
    }
    if (m_batching != m_batching_next) {
        // Pictures are made again in the new way.
        for (auto& [key, t] : m_textures) {
            if (t.texture) {
                glDeleteTextures(1, &t.texture);
            }
        }
        m_textures.clear();
        m_pending.clear();
        m_packer->clear();
        m_atlas_full = false;
        m_batching = m_batching_next;
    }
    // At most once a second, so labels that never fit together do not repack every frame.
    if (m_atlas_full && m_frame >= m_repacked_at + 60) {
        repack_atlas();
    }
    m_prepared_for = m_engine.frame_count();
    m_world_window.reset();
    ++m_frame;
    const Vec2 screen = m_engine.screen_size();
    build_ui_draw_list(collect_ui_elements(m_engine, screen), screen, m_list);
    recolour_signals(m_engine, m_list);
    m_quads.clear();
    m_pieces.clear();
    m_batches.clear();
    m_stats = UiRenderStats{};
    for (const UiDrawItem& item : m_list.items) {
        if (item.kind == UiDrawItem::Kind::Quad) {
            const UiQuad& q = item.quad;
            add_quad(q.rect, q.color, q.ellipse ? k_shape_ellipse : k_shape_rect, q.corner_radius,
                     q.outline_width, &q);
            ++m_stats.quads;
            continue;
        }
        const UiTextBlock& block = m_list.texts[static_cast<std::size_t>(item.text)];
        // Rounded to whole pixels, so a width of 0.4 draws no outline and 1.5 draws one of 2.
        const int outline = static_cast<int>(std::lround(block.outline_width));
        // The pieces' origins are relative to this same rounded corner, so a layout can be reused
        // when the block moves.
        const Vec2 at = glm::round(block.rect.min);
        for (const TextPiece& p : m_text->pieces(block)) {
            const Vec2 origin = p.origin + at;
            // The outline is added before the glyphs so that they are drawn on top of it.
            if (outline > 0 && block.outline_color.a > 0.0f) {
                if (const GlyphTexture* t = glyphs(p.text, p.style.size, p.style.bold, outline)) {
                    // The outlined picture has a margin around the glyphs, so it starts that much
                    // further left and down for the two to line up.
                    const Vec2 o = origin - Vec2{static_cast<float>(outline)};
                    Color c = block.outline_color;
                    // The outline fades with its text: 0.5 for both gives 0.25.
                    c.a *= p.style.color.a;
                    add_text_quad(
                        UiRect{o, o + Vec2{static_cast<float>(t->width), static_cast<float>(t->height)}}, c,
                        *t);
                }
            }
            if (const GlyphTexture* t = glyphs(p.text, p.style.size, p.style.bold, 0)) {
                add_text_quad(UiRect{origin, origin + Vec2{static_cast<float>(t->width),
                                                           static_cast<float>(t->height)}},
                              p.style.color, *t);
                ++m_stats.text_pieces;
            }
        }
    }
    // Has to wait until the last piece is added, as a batch's place depends on the sizes of all
    // those before it.
    order_quads();
    m_text->end_frame();
    evict_textures();
    m_stats.cached_textures = m_textures.size();
    for (const auto& [key, t] : m_textures) {
        m_stats.own_textures += t.texture ? 1 : 0;
    }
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
    // Marks the prepared frame as used, so another render() with the same frame count prepares
    // again.
    m_prepared_for = ~std::uint64_t{0};
    const Vec2 screen = m_engine.screen_size();
    glActiveTexture(GL_TEXTURE0);
    unsigned bound_texture = 0;
    if (!m_pending.empty()) {
        // Rows are packed without padding. With the default alignment of 4, GL would take a row 5
        // bytes wide to be 8 bytes long.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const GlyphTexture* t : m_pending) {
            const unsigned id = t->texture ? t->texture : m_atlas;
            if (id != bound_texture) {
                glBindTexture(GL_TEXTURE_2D, id);
                bound_texture = id;
                ++m_stats.texture_binds;
            }
            if (t->texture) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width, t->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                             t->coverage.data());
                filter_label_texture();
            } else {
                upload_to_atlas(*t);
            }
            ++m_stats.texture_uploads;
        }
        m_pending.clear();
    }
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
    // Alpha adds up on its own rather than being weighted by itself: 0.5 drawn over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const std::size_t quads = m_vertices.size() / 4;
    // The indices depend only on a quad's number (quad 1 is always 4, 5, 6, 4, 6, 7), so they are
    // sent again only when there are more quads than before. Doubling keeps that rare.
    if (quads > m_index_quads) {
        m_index_quads = std::max(quads, m_index_quads * 2);
        std::vector<std::uint32_t> indices(m_index_quads * 6);
        for (std::size_t q = 0; q < m_index_quads; ++q) {
            const auto v = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t corners[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::memcpy(&indices[q * 6], corners, sizeof corners);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    // Only the vertices that differ from what the buffer holds are sent: a still interface
    // sends none. New storage only when the interface grows.
    const std::size_t count = m_vertices.size();
    if (count * sizeof(Vertex) > m_vbo_capacity) {
        m_vbo_capacity = std::max(count * sizeof(Vertex), m_vbo_capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vbo_capacity), nullptr, GL_STREAM_DRAW);
        // New storage holds nothing known, so forgetting the copy makes every vertex count as
        // changed.
        m_uploaded.clear();
    }
    const auto same = [&](std::size_t i) {
        return std::memcmp(&m_vertices[i], &m_uploaded[i], sizeof(Vertex)) == 0;
    };
    std::size_t first = 0;
    const std::size_t common = std::min(count, m_uploaded.size());
    while (first < common && same(first)) {
        ++first;
    }
    std::size_t last = count;
    // The end can be trimmed only when the buffer already held a vertex at every place. If just
    // vertices 12 to 15 of 40 changed, first ends at 12 and last at 16, and four vertices are
    // sent.
    if (count <= m_uploaded.size()) {
        while (last > first && same(last - 1)) {
            --last;
        }
    }
    if (last > first) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Vertex)),
                        static_cast<GLsizeiptr>((last - first) * sizeof(Vertex)), &m_vertices[first]);
        m_stats.vertex_bytes_uploaded = (last - first) * sizeof(Vertex);
    }
    // Only grows. After the interface shrinks, the buffer still holds the vertices past the end,
    // and the copy keeps matching them.
    if (m_uploaded.size() < count) {
        m_uploaded.resize(count);
    }
    std::copy(m_vertices.begin() + static_cast<std::ptrdiff_t>(first),
              m_vertices.begin() + static_cast<std::ptrdiff_t>(last),
              m_uploaded.begin() + static_cast<std::ptrdiff_t>(first));
    int bound = -1;
    // Matches the glEnable(GL_BLEND) above; the two have to agree for the first batch to get the
    // right state.
    bool blend_off = false;
    for (const Batch& b : m_batches) {
        Program* p = program(b.variant);
        // A kind whose program did not build is left out, and the rest of the interface is still
        // drawn.
        if (!p || b.count == 0) {
            continue;
        }
        if (b.variant != bound) {
            glUseProgram(p->id);
            // A uniform keeps its value in its program, so it is set only when the screen size
            // differs from the one that program last saw. It applies to the program in use, hence
            // after glUseProgram.
            if (p->screen != screen) {
                glUniform2f(p->u_screen, screen.x, screen.y);
                p->screen = screen;
            }
            bound = b.variant;
            ++m_stats.program_switches;
        }
        if (b.opaque != blend_off) {
            if (b.opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
            }
            blend_off = b.opaque;
        }
        // Shapes carry texture 0 and sample nothing, so they leave the bound texture alone for the
        // next label.
        if (b.texture && b.texture != bound_texture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bound_texture = b.texture;
            ++m_stats.texture_binds;
        }
        // The last argument is a byte offset into the index buffer: a batch starting at quad 10
        // begins at 10 * 6 * 4 = 240.
        glDrawElements(
            GL_TRIANGLES, b.count * 6, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(b.first) * 6 * sizeof(std::uint32_t)));
        ++m_stats.draw_calls;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Clearing the depth buffer obeys this mask, so leaving it off would make a later depth clear
    // do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace pp
