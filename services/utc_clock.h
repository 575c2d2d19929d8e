#pragma once

#include <chrono>
#include <optional>

#include "engine/core/engine.h"

namespace pp {

// The wall-clock UTC time that the outside services and the app-open ad's age rule read. Tests
// set it; otherwise it is the system clock.
class UtcClock : public EngineSystem {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit UtcClock(Engine& /*engine*/) {}
    static UtcClock& current() { return Engine::current().system<UtcClock>(); }

    TimePoint now() const { return m_fixed ? *m_fixed : std::chrono::system_clock::now(); }
    // Freezes the clock at `t` until advanced or released.
    void set(TimePoint t) { m_fixed = t; }
    // Moves a frozen clock on (freezing it at the current time first).
    void advance(std::chrono::system_clock::duration d) { m_fixed = now() + d; }
    void use_system_clock() { m_fixed.reset(); }

  private:
    std::optional<TimePoint> m_fixed;
};

}  // namespace pp
