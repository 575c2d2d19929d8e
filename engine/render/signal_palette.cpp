/*
 * Swaps colours marked as stop or go for a fixed safe pair while the safe palette is on, matching
 * them by exact value so that every use of a marked colour changes with it.
 */
#include "engine/render/signal_palette.h"

#include <algorithm>

namespace pp {

namespace {

// Alpha is ignored, so a faded copy of a marked colour still matches.
bool same_rgb(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

// The first mark of a colour wins; marking it again with the other signal changes nothing.
void SignalPalette::mark(const Color& colour, Signal signal) {
    const bool known = std::any_of(m_marked.begin(), m_marked.end(),
                                   [&](const auto& m) { return same_rgb(m.first, colour); });
    if (!known) {
        m_marked.emplace_back(colour, signal);
    }
}

Color SignalPalette::safe_colour(Signal signal) {
    // Orange and blue stay apart for every common kind of colour blindness.
    return signal == Signal::Stop ? Color{0.96f, 0.55f, 0.08f, 1.0f} : Color{0.15f, 0.45f, 0.98f, 1.0f};
}

Color SignalPalette::apply(const Color& colour) const {
    if (!m_safe) {
        return colour;
    }
    for (const auto& [from, signal] : m_marked) {
        if (same_rgb(from, colour)) {
            Color c = safe_colour(signal);
            c.a = colour.a;
            return c;
        }
    }
    return colour;
}

void recolour_signals(const Engine& engine, UiDrawList& list) {
    const SignalPalette* p = engine.find_system<SignalPalette>();
    // Leaves early because apply would return each colour unchanged.
    if (!p || !p->safe()) {
        return;
    }
    for (UiDrawItem& item : list.items) {
        item.quad.color = p->apply(item.quad.color);
    }
    for (UiTextBlock& block : list.texts) {
        for (TextRun& run : block.runs) {
            run.style.color = p->apply(run.style.color);
        }
    }
}

}  // namespace pp
