/*
 * Turns styled text blocks into positioned pieces and single-colour coverage pictures through
 * SDL_ttf. A block is split into tokens, wrapped and aligned by lay_out(), and the result is
 * cached under its runs, rounded size and alignments. Position is not part of that key, so a label
 * that only moves keeps its layout: pieces() gives origins relative to the block and layout() adds
 * the block's corner. Fonts open on first use and stay open until the destructor. m_ready gates
 * measuring, layout and rasterising, which give empty results while it is false. end_frame()
 * advances the counter by which unused layouts age out.
 */
#include "engine/render/ui/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace pp {

namespace {

const char* const k_regular_fonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
const char* const k_bold_fonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

// Tries the paths in array order, so earlier entries win; an empty string means none exists.
template <std::size_t N>
std::string first_existing(const char* const (&paths)[N]) {
    for (const char* p : paths) {
        // The error_code overload does not throw, so a path that cannot be examined counts as
        // absent.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) {
            return p;
        }
    }
    return {};
}

// Text split for wrapping: words, runs of spaces, and line breaks.
struct Token {
    std::string text;
    TextStyle style;
    enum class Kind { Word, Space, Break } kind = Kind::Word;
};

// Each token lies within one run and so has one style; a word spread over two runs becomes two
// tokens and may wrap between them. "a  b\n" gives the word "a", one token of two spaces, the word
// "b" and a break. An empty run gives nothing.
std::vector<Token> tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (const TextRun& r : runs) {
        std::size_t i = 0;
        while (i < r.text.size()) {
            const char c = r.text[i];
            if (c == '\n') {
                // The break keeps its run's style, from which lay_out() gives a blank line its
                // height.
                out.push_back(Token{"", r.style, Token::Kind::Break});
                ++i;
                continue;
            }
            const bool space = c == ' ' || c == '\t';
            std::size_t j = i;
            while (j < r.text.size() && r.text[j] != '\n' &&
                   ((r.text[j] == ' ' || r.text[j] == '\t') == space)) {
                ++j;
            }
            out.push_back(
                Token{r.text.substr(i, j - i), r.style, space ? Token::Kind::Space : Token::Kind::Word});
            i = j;
        }
    }
    return out;
}

}  // namespace

TextRenderer::TextRenderer(Log& log) : m_log(log) {
    if (TTF_Init() != 0) {
        m_log.error(std::string("cannot start the font library: ") + TTF_GetError());
        return;
    }
    // Kept apart from m_ready: the destructor must balance TTF_Init even when no font was found.
    m_ttf_started = true;
    m_regular_path = first_existing(k_regular_fonts);
    m_bold_path = first_existing(k_bold_fonts);
    if (m_regular_path.empty()) {
        m_log.error("no system font found (install fonts-dejavu-core): labels are not drawn");
        return;
    }
    // Without a bold file, bold text is drawn in the regular face.
    if (m_bold_path.empty()) {
        m_bold_path = m_regular_path;
    }
    m_ready = true;
}

TextRenderer::~TextRenderer() {
    // The fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [key, f] : m_fonts) {
        TTF_CloseFont(f);
    }
    m_fonts.clear();
    // TTF_Init and TTF_Quit count, so another user of the library keeps it.
    if (m_ttf_started) {
        TTF_Quit();
    }
}

// Returns a font owned by m_fonts, which callers must not close. The outline is a setting of the
// opened font itself, so each outline width has its own entry and measuring with outline 0 is
// unaffected.
_TTF_Font* TextRenderer::font(int px, bool bold, int outline) {
    // Clamped before the key is built, so sizes 600 and 512 share one entry.
    px = std::clamp(px, 1, 512);
    const auto key = std::make_tuple(px, bold, outline);
    if (const auto it = m_fonts.find(key); it != m_fonts.end()) {
        return it->second;
    }
    // Opened close-on-exec ("e"), so no program the game starts holds the font files.
    std::FILE* file = std::fopen(bold ? m_bold_path.c_str() : m_regular_path.c_str(), "rbe");
    SDL_RWops* rw = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    // SDL_TRUE hands the FILE to the SDL_RWops, but only once that exists; if making it failed,
    // the FILE is still ours to close.
    if (file && !rw) {
        std::fclose(file);
    }
    // The 1 makes SDL_ttf close the stream, on failure as well, so there is no cleanup below.
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    // fopen reports through errno only; copying its text into SDL's error lets the log line below
    // show the cause.
    if (!f && !file) {
        SDL_SetError("%s", std::strerror(errno));
    }
    if (!f) {
        m_log.error(std::string("cannot open the font: ") + TTF_GetError());
        // One font that fails to open turns off all text, not just this size, so later frames do
        // not try again.
        m_ready = false;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    m_fonts[key] = f;
    return f;
}

// The height is the font's, whatever the text: an empty string measures zero wide but a full line
// high. Without a font both are zero.
Vec2 TextRenderer::measure(const std::string& text, int px, bool bold) {
    TTF_Font* f = m_ready ? font(px, bold, 0) : nullptr;
    if (!f) {
        return Vec2{0.0f};
    }
    int w = 0;
    int h = 0;
    if (!text.empty()) {
        TTF_SizeUTF8(f, text.c_str(), &w, &h);
    }
    return Vec2{static_cast<float>(w), static_cast<float>(TTF_FontHeight(f))};
}

namespace {

int rounded(float v) {
    return static_cast<int>(std::lround(v));
}

// Colours compare as numbers (a NaN matching itself, so a broken colour is still found again).
bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same_runs(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TextStyle& x = a[i].style;
        const TextStyle& y = b[i].style;
        if (a[i].text != b[i].text || x.size != y.size || x.bold != y.bold || !same(x.color.r, y.color.r) ||
            !same(x.color.g, y.color.g) || !same(x.color.b, y.color.b) || !same(x.color.a, y.color.a)) {
            return false;
        }
    }
    return true;
}

void mix(std::size_t& h, std::size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

// Equal colours give equal values (0 and -0 too); a colour's small changes still spread.
std::size_t colour_bits(float v) {
    // Steps of 1/4096: 0.5 gives 2048, and so does 0.50001, which LayoutEqual then tells apart.
    // Infinities and NaN have no rounded integer and share the value 1.
    return std::isfinite(v) ? static_cast<std::size_t>(std::lround(static_cast<double>(v) * 4096.0)) : 1;
}

// Serves both the stored key and the block being looked up, which must hash alike for a cached
// layout to be found.
std::size_t hash_layout(const std::vector<TextRun>& runs, int width, int height, int align, int vertical) {
    std::size_t h = 0;
    for (const TextRun& r : runs) {
        mix(h, std::hash<std::string_view>{}(r.text));
        mix(h, static_cast<std::size_t>(r.style.size) * 2 + (r.style.bold ? 1 : 0));
        for (float v : {r.style.color.r, r.style.color.g, r.style.color.b, r.style.color.a}) {
            mix(h, colour_bits(v));
        }
    }
    mix(h, static_cast<std::size_t>(static_cast<unsigned>(width)));
    mix(h, static_cast<std::size_t>(static_cast<unsigned>(height)));
    mix(h, static_cast<std::size_t>(align * 8 + vertical));
    return h;
}

}  // namespace

std::size_t TextRenderer::LayoutHash::operator()(const LayoutKey& k) const {
    return hash_layout(k.runs, k.width, k.height, k.align, k.vertical_align);
}

// Hashes a block directly, so a lookup need not copy its runs into a LayoutKey. The rounding and
// casts must match those in pieces().
std::size_t TextRenderer::LayoutHash::operator()(const UiTextBlock& b) const {
    return hash_layout(b.runs, rounded(b.rect.size().x), rounded(b.rect.size().y), static_cast<int>(b.align),
                       static_cast<int>(b.vertical_align));
}

bool TextRenderer::LayoutEqual::operator()(const LayoutKey& a, const LayoutKey& b) const {
    return a.width == b.width && a.height == b.height && a.align == b.align &&
           a.vertical_align == b.vertical_align && same_runs(a.runs, b.runs);
}

bool TextRenderer::LayoutEqual::operator()(const LayoutKey& a, const UiTextBlock& b) const {
    return a.width == rounded(b.rect.size().x) && a.height == rounded(b.rect.size().y) &&
           a.align == static_cast<int>(b.align) && a.vertical_align == static_cast<int>(b.vertical_align) &&
           same_runs(a.runs, b.runs);
}

// The returned reference points into the cache, so it must not be kept past end_frame(), which may
// erase the entry.
const std::vector<TextPiece>& TextRenderer::pieces(const UiTextBlock& block) {
    static const std::vector<TextPiece> k_none;
    if (!m_ready) {
        return k_none;
    }
    auto it = m_layouts.find(block);
    if (it == m_layouts.end()) {
        // Sizes are rounded to whole pixels: boxes 100.2 and 100.4 wide share one entry, laid out
        // for whichever came first.
        LayoutKey key{block.runs, rounded(block.rect.size().x), rounded(block.rect.size().y),
                      static_cast<int>(block.align), static_cast<int>(block.vertical_align)};
        it = m_layouts.emplace(std::move(key), CachedLayout{lay_out(block), 0}).first;
    }
    // Stamped on hits and new entries alike; end_frame() reads it as the time of last use.
    it->second.used = m_frame;
    return it->second.pieces;
}

// Fills m_placed anew, so the result of one call is overwritten by the next. The cached pieces are
// copied and keep their relative origins.
const std::vector<TextPiece>& TextRenderer::layout(const UiTextBlock& block) {
    m_placed.clear();
    for (const TextPiece& p : pieces(block)) {
        TextPiece placed = p;
        placed.origin += glm::round(block.rect.min);
        m_placed.push_back(std::move(placed));
    }
    return m_placed;
}

std::vector<TextPiece> TextRenderer::lay_out(const UiTextBlock& block) {
    struct Line {
        std::vector<TextPiece> pieces;
        float width = 0.0f;
        float ascent = 0.0f;
        float skip = 0.0f;
    };
    // There is one line from the start, so lines.back() is valid throughout.
    std::vector<Line> lines(1);
    const float max_width = block.rect.size().x;
    // Leaves its outputs untouched when no font opens, so callers set them to zero first.
    auto metrics = [&](const TextStyle& s, float& ascent, float& skip) {
        if (TTF_Font* f = font(s.size, s.bold, 0)) {
            ascent = static_cast<float>(TTF_FontAscent(f));
            skip = static_cast<float>(TTF_FontLineSkip(f));
        }
    };
    // The tallest style on a line sets its ascent and its spacing.
    auto touch_line = [&](Line& l, const TextStyle& s) {
        float a = 0.0f;
        float k = 0.0f;
        metrics(s, a, k);
        l.ascent = std::max(l.ascent, a);
        l.skip = std::max(l.skip, k);
    };
    for (const Token& t : tokenize(block.runs)) {
        if (t.kind == Token::Kind::Break) {
            touch_line(lines.back(), t.style);
            lines.emplace_back();
            continue;
        }
        const float w = measure(t.text, t.style.size, t.style.bold).x;
        Line* line = &lines.back();
        // Only a word can start a new line, and only if the line already holds something; a word
        // wider than the box therefore stays whole and overflows. Half a pixel of excess is
        // allowed: in a box 100.6 wide, 101 still fits.
        if (t.kind == Token::Kind::Word && !line->pieces.empty() && line->width + w > max_width + 0.5f) {
            // Spaces where the line breaks are not shown.
            while (!line->pieces.empty()) {
                TextPiece& last = line->pieces.back();
                const auto end = last.text.find_last_not_of(" \t");
                line->width -= last.size.x;
                // A piece of spaces alone is removed and the one before it is looked at; "one " is
                // cut to "one" and measured again.
                if (end == std::string::npos) {
                    line->pieces.pop_back();
                    continue;
                }
                last.text.erase(end + 1);
                last.size = measure(last.text, last.style.size, last.style.bold);
                line->width += last.size.x;
                break;
            }
            lines.emplace_back();
            line = &lines.back();
        }
        // Spaces are dropped at the start of later lines, also after an explicit break; the first
        // line keeps its indent.
        if (t.kind == Token::Kind::Space && line->pieces.empty() && lines.size() > 1) {
            continue;
        }
        touch_line(*line, t.style);
        if (!line->pieces.empty() && line->pieces.back().style == t.style) {
            line->pieces.back().text += t.text;
        } else {
            line->pieces.push_back(TextPiece{t.text, t.style, Vec2{0.0f}, Vec2{0.0f}});
        }
        // Re-measure the merged piece so kerning across the join is counted.
        TextPiece& p = line->pieces.back();
        line->width -= p.size.x;
        p.size = measure(p.text, p.style.size, p.style.bold);
        line->width += p.size.x;
    }
    float total = 0.0f;
    for (const Line& l : lines) {
        total += l.skip;
    }
    const Vec2 size = block.rect.size();
    // y grows upwards from the bottom of the box, and this is the top edge of the first line. With
    // a box 100 high and 40 of text, it is 100 for top, 70 for middle and 40 for bottom.
    float top = size.y;
    if (block.vertical_align == TextVerticalAlign::Middle) {
        top = 0.5f * (size.y + total);
    } else if (block.vertical_align == TextVerticalAlign::Bottom) {
        top = total;
    }
    std::vector<TextPiece> placed;
    float y = top;
    for (Line& l : lines) {
        const float baseline = y - l.ascent;
        float x = 0.0f;
        if (block.align == TextAlign::Center) {
            x = 0.5f * (size.x - l.width);
        } else if (block.align == TextAlign::Right) {
            x = size.x - l.width;
        }
        for (TextPiece& p : l.pieces) {
            float ascent = 0.0f;
            float skip = 0.0f;
            metrics(p.style, ascent, skip);
            // The origin is the piece's bottom left corner, with all styles of a line on one
            // baseline. For a baseline at 70, a piece with ascent 15 and height 20 sits at 70 + 15
            // - 20 = 65.
            p.origin = Vec2{std::round(x), std::round(baseline + ascent - p.size.y)};
            x += p.size.x;
            // Pieces of spaces alone have already moved x on, but give nothing to draw.
            if (p.text.find_first_not_of(" \t") != std::string::npos) {
                placed.push_back(std::move(p));
            }
        }
        y -= l.skip;
    }
    return placed;
}

// Returns false with `out` untouched when there is no font, no text or SDL fails.
bool TextRenderer::rasterise(const std::string& text, int px, bool bold, int outline, Picture& out) {
    TTF_Font* f = m_ready ? font(px, bold, outline) : nullptr;
    if (!f || text.empty()) {
        return false;
    }
    // Drawn in white, as only the alpha is kept: the picture does not depend on the style's
    // colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) {
        return false;
    }
    out.width = argb->w;
    out.height = argb->h;
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    SDL_LockSurface(argb);
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad them beyond width × 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < out.width; ++x) {
            // ARGB8888 is a packed 32-bit value, so alpha is the top byte on either byte order.
            out.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                         static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

void TextRenderer::end_frame(int frames) {
    ++m_frame;
    // The sweep runs on every 60th frame only, so entries can outlive `frames`. With 120, a layout
    // last used at frame 100 survives the sweep at 180 (age 80) and goes at 240 (age 140).
    if (m_frame % 60 != 0) {
        return;
    }
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (m_frame - it->second.used > static_cast<std::uint64_t>(frames)) {
            it = m_layouts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pp
