#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

// One line of an input script: `TIME ACTION ARGS`, time in simulated seconds.
struct ScriptEvent {
    enum class Kind { Down, Up, Move, Tap, Key, Stick, Press, RClick, Pause, Resume };
    double time = 0.0;
    int line = 0;
    Kind kind = Kind::Tap;
    float x = 0.0f;     // fractions of the screen, origin bottom left (Stick: h)
    float y = 0.0f;     // (Stick: v)
    std::string name;   // Key and Press
    bool down = false;  // Key
};

// Parses a script; on a malformed line returns nothing and "LABEL:LINE: reason".
std::optional<std::vector<ScriptEvent>> parse_input_script(std::istream& in, const std::string& label,
                                                           std::string& error);

// Feeds a parsed script into an engine, frame by frame.
class ScriptPlayer {
  public:
    ScriptPlayer(std::vector<ScriptEvent> events, std::string label)
        : m_events(std::move(events)), m_label(std::move(label)) {}
    // Pushes the events due by `frame_end_time` (the simulated time the coming frame reaches).
    // Returns false, with a one-line reason, if an event cannot be applied (a press of a name
    // that no active element has).
    [[nodiscard]] bool feed(Engine& engine, double frame_end_time, std::string& error);
    bool finished() const { return m_next >= m_events.size() && m_pending.empty(); }

  private:
    std::vector<ScriptEvent> m_events;
    std::string m_label;
    std::size_t m_next = 0;
    std::vector<InputEvent> m_pending;  // the release half of taps, one frame later
};

}  // namespace pp
