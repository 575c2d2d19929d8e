#pragma once

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vec.h"
#include "engine/ui/ui_draw_list.h"

namespace pp {

enum class Signal { Stop, Go };

// The colours a level tells stop from go by. A colour marked here is drawn as it is, or, with the
// colour-blind-safe palette on, as orange (stop) and blue (go); the game's own values never change.
class SignalPalette : public EngineSystem {
  public:
    explicit SignalPalette(Engine& /*engine*/) {}

    void mark(const Color& colour, Signal signal);
    void set_safe(bool safe) { m_safe = safe; }
    bool safe() const { return m_safe; }
    // The colour to draw in place of `colour` (alpha kept).
    Color apply(const Color& colour) const;
    static Color safe_colour(Signal signal);

  private:
    std::vector<std::pair<Color, Signal>> m_marked;
    bool m_safe = false;
};

// Marks `colour` as a level's stop or go colour and returns it, so a builder writes
// `signal_colour(e, red, Signal::Stop)` where it would have written `red`.
inline Color signal_colour(Engine& engine, const Color& colour, Signal signal) {
    engine.system<SignalPalette>().mark(colour, signal);
    return colour;
}

// The drawn colour of `colour` under the engine's palette (as it is when no palette exists).
inline Color drawn_colour(const Engine& engine, const Color& colour) {
    const SignalPalette* p = engine.find_system<SignalPalette>();
    return p ? p->apply(colour) : colour;
}

// Redraws the marked colours of a user-interface draw list under the engine's palette.
void recolour_signals(const Engine& engine, UiDrawList& list);

}  // namespace pp
