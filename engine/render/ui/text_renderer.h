#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui_draw_list.h"

struct _TTF_Font;

namespace pp {

class Log;

// One piece of laid-out text: a run of one style on one line, in screen pixels.
struct TextPiece {
    std::string text;
    TextStyle style;
    Vec2 origin{0.0f};  // bottom left of the piece's picture
    Vec2 size{0.0f};
};

// Lays out and rasterises labels with SDL_ttf and a system font (DejaVu Sans and Sans Bold).
// Fonts open once per pixel size; laid-out blocks and glyph pictures are cached and dropped once
// they have not been used for a while. No GL here: the renderer uploads the pictures.
class TextRenderer {
  public:
    explicit TextRenderer(Log& log);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ready() const { return m_ready; }
    // Pieces of a block, wrapped at spaces to its width and aligned in its rectangle.
    const std::vector<TextPiece>& layout(const UiTextBlock& block);
    // The same pieces placed at the block's rectangle's rounded minimum instead of on screen, so
    // that a frame can draw a label it laid out before without copying it.
    const std::vector<TextPiece>& pieces(const UiTextBlock& block);
    // Width and height in pixels of a string in one style.
    Vec2 measure(const std::string& text, int px, bool bold);

    // An 8-bit coverage picture of a string (rows from the top), with an outline of `outline`
    // pixels around the glyphs when above 0.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    bool rasterise(const std::string& text, int px, bool bold, int outline, Picture& out);

    // Forgets layouts not used in the last `frames` calls of end_frame.
    void end_frame(int frames = 120);

  private:
    _TTF_Font* font(int px, bool bold, int outline);
    std::vector<TextPiece> lay_out(const UiTextBlock& block);

    // What a layout depends on. Looked up with the block itself, so a frame that finds its
    // labels laid out already builds no key.
    struct LayoutKey {
        std::vector<TextRun> runs;
        int width = 0;
        int height = 0;
        int align = 0;
        int vertical_align = 0;
    };
    struct LayoutHash {
        using is_transparent = void;
        std::size_t operator()(const LayoutKey& k) const;
        std::size_t operator()(const UiTextBlock& b) const;
    };
    struct LayoutEqual {
        using is_transparent = void;
        bool operator()(const LayoutKey& a, const LayoutKey& b) const;
        bool operator()(const LayoutKey& a, const UiTextBlock& b) const;
        bool operator()(const UiTextBlock& a, const LayoutKey& b) const { return (*this)(b, a); }
    };

    Log& m_log;
    bool m_ready = false;
    bool m_ttf_started = false;
    std::string m_regular_path;
    std::string m_bold_path;
    std::map<std::tuple<int, bool, int>, _TTF_Font*> m_fonts;
    struct CachedLayout {
        std::vector<TextPiece> pieces;  // relative to the block's rectangle minimum
        std::uint64_t used = 0;
    };
    std::unordered_map<LayoutKey, CachedLayout, LayoutHash, LayoutEqual> m_layouts;
    std::vector<TextPiece> m_placed;
    std::uint64_t m_frame = 0;
};

}  // namespace pp
