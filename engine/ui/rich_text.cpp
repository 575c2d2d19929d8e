/*
 * Cuts marked-up text into runs of one style in a single scan from left to right. When a tag is
 * accepted, the text gathered since the previous accepted tag is emitted in the old style, and
 * then the new style takes over. A stack holds the style to return to at each closing tag. Tags
 * that do not parse stay inside the plain stretch and are shown with it.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pp {

namespace {

// The whole of `s` must be used up: "f0" gives 240, while "1g" stops after the 1 and gives
// nothing.
std::optional<int> hex_byte(std::string_view s) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc{} || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// An open tag with the complete style in force before it, so closing restores that style instead
// of undoing a single field.
struct Open {
    enum class Kind { Color, Bold, Size } kind;
    TextStyle before;
};

void append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back(TextRun{std::string(text), style});
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The parameter is unsigned because std::tolower is undefined for negative character values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view unquote(std::string_view v) {
    // Two characters at least, so that a lone quote is not taken for both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

std::optional<Color> parse_color(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        // Six digits leave alpha at 1: "#ff8000" gives 1, 128/255 (about 0.5), 0 and 1.
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            const auto b = hex_byte(hex.substr(i * 2, 2));
            if (!b) {
                return std::nullopt;
            }
            c[i] = static_cast<float>(*b) / 255.0f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    static const struct {
        const char* name;
        Color color;
    } names[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    const std::string l = lower(text);
    for (const auto& n : names) {
        if (l == n.name) {
            return n.color;
        }
    }
    return std::nullopt;
}

std::vector<TextRun> parse_rich_text(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    std::vector<Open> open;
    TextStyle style = base;
    std::size_t i = 0;
    // Start of the text not emitted yet; all of it up to `i` belongs to `style`.
    std::size_t plain_from = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // With no '>' ahead, no later tag can be complete either, so the rest is plain text.
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view body = text.substr(i + 1, close - i - 1);
        bool taken = false;
        TextStyle next = style;
        if (!body.empty() && body.front() == '/') {
            const std::string name = lower(body.substr(1));
            Open::Kind kind{};
            const bool known = name == "color" || name == "b" || name == "size";
            if (known) {
                kind = name == "color" ? Open::Kind::Color
                       : name == "b"   ? Open::Kind::Bold
                                       : Open::Kind::Size;
            }
            // In "<b><size=20>x</b>" the innermost open tag is the size, so "</b>" is shown and
            // both tags stay open.
            if (known && !open.empty() && open.back().kind == kind) {
                next = open.back().before;
                open.pop_back();
                taken = true;
            }
        } else {
            const std::size_t eq = body.find('=');
            const std::string name = lower(body.substr(0, eq));
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view{} : unquote(body.substr(eq + 1));
            if (name == "b" && eq == std::string_view::npos) {
                open.push_back(Open{Open::Kind::Bold, style});
                next.bold = true;
                taken = true;
            } else if (name == "color" && eq != std::string_view::npos) {
                if (const auto c = parse_color(value)) {
                    open.push_back(Open{Open::Kind::Color, style});
                    next.color = *c;
                    taken = true;
                }
            } else if (name == "size" && eq != std::string_view::npos) {
                int n = 0;
                auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
                // The value must be a whole number from 1 to 1000 with nothing after it;
                // "<size=20px>" is shown as text.
                if (ec == std::errc{} && ptr == value.data() + value.size() && n > 0 && n <= 1000) {
                    open.push_back(Open{Open::Kind::Size, style});
                    next.size = n;
                    taken = true;
                }
            }
        }
        if (taken) {
            // Emit before switching styles, or the text ahead of the tag would take on the tag's
            // style.
            append(runs, text.substr(plain_from, i - plain_from), style);
            style = next;
            i = close + 1;
            plain_from = i;
        } else {
            // Step past the '<' alone, not to the '>': in "a < b <b>c</b>" the first '<' pairs
            // with the '>' of "<b>", and the real tag is still found on a later step.
            ++i;  // shown as it stands
        }
    }
    append(runs, text.substr(plain_from), style);
    return runs;
}

}  // namespace pp
