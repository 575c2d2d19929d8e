#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui_draw_list.h"

namespace pp {

class ShelfPacker;
class TextRenderer;
struct UiSolidRegion;

// What one frame of the interface asked of GL.
struct UiRenderStats {
    std::size_t quads = 0;
    std::size_t text_pieces = 0;
    std::size_t draw_calls = 0;
    std::size_t program_switches = 0;
    std::size_t texture_binds = 0;
    std::size_t texture_uploads = 0;
    std::size_t vertex_bytes_uploaded = 0;
    std::size_t rasterised = 0;  // label pictures made
    std::size_t cached_textures = 0;
    std::size_t own_textures = 0;  // pictures kept out of the shared texture
};

// Draws the user interface on top of the 3D world: textured quads through OpenGL 3.3, with
// rounded corners, ellipses and fills shaded in the fragment shader and labels from SDL_ttf.
// Sets up its own GL state each frame (blending on, depth test off). Creates GL objects only
// when it first draws in a window; headless runs never draw.
//
// Each GL call costs a browser far more than a desktop driver, so a frame is few calls: one
// vertex buffer written only where it changed, label pictures kept in one shared texture, and
// quads of one kind drawn together, moved ahead of what they do not overlap.
class UiRenderer : public EngineSystem {
  public:
    explicit UiRenderer(Engine& engine);
    ~UiRenderer() override;
    int order() const override { return 1000; }
    void render() override;
    // Lays out this frame's interface ahead of drawing it (the world asks before it draws); the
    // drawing then uses it. Drawing without it lays out as well.
    void prepare();
    // The box of the screen, in pixels, outside which this frame's interface covers every pixel
    // with opaque colour, so the world need not be drawn there; none when it covers less, an
    // empty one when it covers the whole screen. Valid after prepare().
    const std::optional<UiRect>& world_window() const { return m_world_window; }

    const UiRenderStats& stats() const { return m_stats; }
    // Off: every piece is drawn by itself in the list's order and each label from a texture of
    // its own; the slow way, kept to check the fast one against. Takes effect next frame.
    void set_batching(bool on);
    // The draw list of the last frame drawn.
    const UiDrawList& last_draw_list() const { return m_list; }

  private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float w, h;
        float radius, shape, outline, pad;
        float fill_method, fill_amount, fill_origin, fill_clockwise;
    };
    struct Batch {
        unsigned texture = 0;  // 0: the quads read none
        int variant = 0;
        bool opaque = false;  // drawn without blending
        UiRect bounds;
        int first = 0;  // the first quad, once the quads are in batch order
        int count = 0;
        int last_piece = -1;  // the newest piece in it, the head of a chain through m_pieces
    };
    struct Piece {
        UiRect rect;
        int batch = 0;
        int previous = -1;  // the batch's piece before it
    };
    // Where a label's picture lies in its texture, in texels (rows from the top).
    struct TexturePlace {
        unsigned texture = 0;
        float x = 0, y = 0, width = 1, height = 1;
        float texture_width = 1, texture_height = 1;
    };
    // One program per kind of quad (shape, outline, fill), made when first needed.
    struct Program {
        unsigned id = 0;
        int u_screen = -1;
        int u_tex = -1;
        bool failed = false;
        Vec2 screen{-1.0f};  // what u_screen holds
    };
    static constexpr int k_variants = 19;
    static constexpr int k_solid_variant = 18;
    static int variant(float shape, float outline, const UiQuad* fill);
    Program* program(int variant);
    // A label's picture: in the shared texture (at x, y) or, when it does not fit there, in
    // one of its own. The coverage is kept to place it again when the shared one is repacked.
    struct GlyphTexture {
        unsigned texture = 0;  // its own; 0 in the shared one
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::uint64_t used = 0;
        std::vector<std::uint8_t> coverage;
    };
    // A picture of a string in one style; looked up by a view of the piece's text, so drawing
    // a label seen before builds no key.
    struct GlyphKey {
        std::string text;
        int px = 0;
        bool bold = false;
        int outline = 0;
    };
    struct GlyphKeyView {
        std::string_view text;
        int px = 0;
        bool bold = false;
        int outline = 0;
    };
    struct GlyphHash {
        using is_transparent = void;
        std::size_t operator()(const GlyphKeyView& k) const;
        std::size_t operator()(const GlyphKey& k) const {
            return (*this)(GlyphKeyView{k.text, k.px, k.bold, k.outline});
        }
    };
    struct GlyphEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.px == b.px && a.bold == b.bold && a.outline == b.outline &&
                   std::string_view(a.text) == std::string_view(b.text);
        }
    };
    bool init_gl();
    void release_gl();
    void add_quad(const UiRect& r, const Color& c, float shape, float radius, float outline,
                  const UiQuad* fill);
    void add_text_quad(const UiRect& r, const Color& c, const GlyphTexture& t);
    // The part `piece` of the quad `r`, drawn as the program `kind`; a label's quad reads its
    // picture from `tex`.
    void add_piece(const UiRect& r, const UiRect& piece, const Color& c, float shape, float radius,
                   float outline, const UiQuad* fill, int kind, const TexturePlace* tex = nullptr);
    // The batch a new piece over `rect` joins: the newest one of its kind with nothing drawn
    // after it that the piece overlaps, else a new one at the end.
    int batch_for(const UiRect& rect, unsigned texture, int kind, bool opaque);
    // The quads in batch order, each batch's first quad and count set.
    void order_quads();
    // Narrows the world's window when an opaque quad's solid part covers the whole screen.
    void note_cover(const UiSolidRegion& solid, const Color& c);
    // `area` less the box `hole` inside it, as up to four pieces of the quad.
    void add_frame(const UiRect& r, const UiRect& area, const UiRect& hole, const Color& c, float shape,
                   float radius, float outline, int kind);
    const GlyphTexture* glyphs(const std::string& text, int px, bool bold, int outline);
    // Puts a picture in the shared texture, or else in a texture of its own.
    void store(GlyphTexture& t);
    void upload_to_atlas(const GlyphTexture& t);
    void evict_textures();
    // Places every picture still in use afresh in the shared texture once it has filled up.
    void repack_atlas();

    Engine& m_engine;
    std::unique_ptr<TextRenderer> m_text;
    UiDrawList m_list;
    UiRenderStats m_stats;
    std::vector<Vertex> m_quads;  // four corners each, in the list's order
    std::vector<Piece> m_pieces;
    std::vector<Vertex> m_vertices;  // the quads in batch order
    std::vector<Vertex> m_uploaded;  // what the vertex buffer holds
    std::vector<Batch> m_batches;
    bool m_batching = true;
    bool m_batching_next = true;
    std::unordered_map<GlyphKey, GlyphTexture, GlyphHash, GlyphEqual> m_textures;
    std::uint64_t m_frame = 0;
    std::uint64_t m_prepared_for = ~std::uint64_t{0};  // the engine frame laid out, if any
    std::optional<UiRect> m_world_window;
    bool m_gl_failed = false;
    bool m_gl_ready = false;
    std::array<Program, k_variants> m_programs{};
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    std::size_t m_vbo_capacity = 0;
    std::size_t m_index_quads = 0;  // quads the index buffer covers
    unsigned m_atlas = 0;
    std::unique_ptr<ShelfPacker> m_packer;
    std::vector<GlyphTexture*> m_pending;  // pictures to upload before the next draw
    std::vector<int> m_fill_at;            // scratch of order_quads
    bool m_atlas_full = false;
    std::uint64_t m_repacked_at = 0;
};

}  // namespace pp
