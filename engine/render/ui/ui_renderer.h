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

class TextRenderer;
struct UiSolidRegion;

struct UiRenderStats {
    std::size_t quads = 0;
    std::size_t text_pieces = 0;
    std::size_t draw_calls = 0;
    std::size_t cached_textures = 0;
};

// Draws the user interface on top of the 3D world: textured quads through OpenGL 3.3, with
// rounded corners, ellipses and fills shaded in the fragment shader and labels from SDL_ttf.
// Sets up its own GL state each frame (blending on, depth test off). Creates GL objects only
// when it first draws in a window; headless runs never draw.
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
        unsigned texture = 0;
        int variant = 0;
        bool opaque = false;  // drawn without blending
        int first = 0;
        int count = 0;
    };
    // One program per kind of quad (shape, outline, fill), made when first needed.
    struct Program {
        unsigned id = 0;
        int u_screen = -1;
        int u_tex = -1;
        bool failed = false;
    };
    static constexpr int k_variants = 19;
    static constexpr int k_solid_variant = 18;
    static int variant(float shape, float outline, const UiQuad* fill);
    const Program* program(int variant);
    struct GlyphTexture {
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        std::uint64_t used = 0;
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
                  const UiQuad* fill, unsigned texture);
    // The part `piece` of the quad `r`, drawn as the program `kind`.
    void add_piece(const UiRect& r, const UiRect& piece, const Color& c, float shape, float radius,
                   float outline, const UiQuad* fill, unsigned texture, int kind);
    // Narrows the world's window when an opaque quad's solid part covers the whole screen.
    void note_cover(const UiSolidRegion& solid, const Color& c);
    // `area` less the box `hole` inside it, as up to four pieces of the quad.
    void add_frame(const UiRect& r, const UiRect& area, const UiRect& hole, const Color& c, float shape,
                   float radius, float outline, unsigned texture, int kind);
    const GlyphTexture* glyphs(const std::string& text, int px, bool bold, int outline);
    void evict_textures();

    Engine& m_engine;
    std::unique_ptr<TextRenderer> m_text;
    UiDrawList m_list;
    UiRenderStats m_stats;
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    std::unordered_map<GlyphKey, GlyphTexture, GlyphHash, GlyphEqual> m_textures;
    std::uint64_t m_frame = 0;
    std::uint64_t m_prepared_for = ~std::uint64_t{0};  // the engine frame laid out, if any
    std::optional<UiRect> m_world_window;
    bool m_gl_failed = false;
    bool m_gl_ready = false;
    std::array<Program, k_variants> m_programs{};
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    std::size_t m_vbo_capacity = 0;
    unsigned m_white = 0;
};

}  // namespace pp
