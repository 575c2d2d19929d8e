#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

// One line of an input script: `TIME ACTION ARGS`, time in simulated seconds. A recorded session
// adds two actions so that it replays exactly: `seed K` (the run's seed) and `frame DT` (the next
// frame lasts DT seconds; a script with frame lines runs those frames in order instead of the fixed
// frame time, then stops unless --seconds asks for more).
struct ScriptEvent {
    enum class Kind { Down, Up, Move, Tap, Key, Stick, Press, RClick, Pause, Resume, Seed, Frame };
    double time = 0.0;
    int line = 0;
    Kind kind = Kind::Tap;
    float x = 0.0f;     // fractions of the screen, origin bottom left (Stick: h)
    float y = 0.0f;     // (Stick: v)
    std::string name;   // Key and Press
    bool down = false;  // Key
    std::uint64_t seed = 0;   // Seed
    double duration = 0.0;    // Frame
};

// Parses a script; on a malformed line returns nothing and "LABEL:LINE: reason".
std::optional<std::vector<ScriptEvent>> parse_input_script(std::istream& in, const std::string& label,
                                                           std::string& error);

// Feeds a parsed script into an engine, frame by frame.
class ScriptPlayer {
  public:
    ScriptPlayer(std::vector<ScriptEvent> events, std::string label);
    // The seed a recording was made with, if it names one.
    std::optional<std::uint64_t> seed() const { return m_seed; }
    // A recording's frame times, in order (empty for a written script).
    const std::vector<double>& frames() const { return m_frames; }
    // Pushes the events due by `frame_end_time` (the simulated time the coming frame reaches).
    // Returns false, with a one-line reason, if an event cannot be applied (a press of a name
    // that no active element has).
    [[nodiscard]] bool feed(Engine& engine, double frame_end_time, std::string& error);
    bool finished() const { return m_next >= m_events.size() && m_pending.empty(); }

  private:
    std::vector<ScriptEvent> m_events;
    std::string m_label;
    std::optional<std::uint64_t> m_seed;
    std::vector<double> m_frames;
    std::size_t m_next = 0;
    std::vector<InputEvent> m_pending;  // the release half of taps, one frame later
};

}  // namespace pp
