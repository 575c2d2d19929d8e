#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

// One line of an input script: `TIME ACTION ARGS`, time in simulated seconds. A recorded session
// (--record) uses a few more so that it replays exactly: `seed K` (the run's seed), `scene N` (the
// scene it started in), `debug-keys 0|1` (whether the debug keys were on), `event-times 1` (the
// events' own times follow; in a recording without it each event happened at the start of its
// frame), `frame DT` (the
// next frame lasts DT seconds; a script with frame lines runs those frames in order instead of the
// fixed frame time, each with the input written after its line), `screen W H` (the screen's size
// in pixels from then on), `button B down|up` (the secondary or middle mouse button), a finger
// number after the X Y of down, up and move, and the stored settings the session started with,
// `store-int KEY N` and `store-text KEY TEXT` (TEXT with %XX for '%', '#', spaces and control bytes).
struct ScriptEvent {
    enum class Kind : std::uint8_t {
        Down,
        Up,
        Move,
        Tap,
        Key,
        Stick,
        Press,
        RClick,
        Button,
        Screen,
        Pause,
        Resume,
        Seed,
        Frame,
        StoreInt,
        StoreText,
        Scene,
        DebugKeys,
        EventTimes
    };
    double time = 0.0;
    int line = 0;
    Kind kind = Kind::Tap;
    // Fractions of the screen, origin bottom left, kept in double so that a recorded pixel comes
    // back exactly (Stick: h and v; Screen: width and height).
    double x = 0.0;
    double y = 0.0;
    int pointer = -1;         // Down, Up and Move: the finger, -1 for the mouse
    int button = 0;           // Button
    std::string name;         // Key, Press and the store's key
    bool down = false;        // Key and Button
    std::string text;         // StoreText
    std::int32_t number = 0;  // StoreInt, Scene, DebugKeys
    std::uint64_t seed = 0;   // Seed
    double duration = 0.0;    // Frame
};

// Text as one word of a script line, and back (false on a broken escape).
std::string escape_script_text(std::string_view text);
bool unescape_script_text(std::string_view word, std::string& out);

// Parses a script; on a malformed line returns nothing and "LABEL:LINE: reason".
std::optional<std::vector<ScriptEvent>> parse_input_script(std::string_view text, const std::string& label,
                                                           std::string& error);
std::optional<std::vector<ScriptEvent>> parse_input_script(std::istream& in, const std::string& label,
                                                           std::string& error);

// Feeds a parsed script into an engine, frame by frame.
class ScriptPlayer {
  public:
    ScriptPlayer(std::vector<ScriptEvent> events, std::string label);
    // Parses a script straight into a player; on a malformed line returns nothing and
    // "LABEL:LINE: reason".
    static std::unique_ptr<ScriptPlayer> parse(std::string_view text, std::string label, std::string& error);
    // The seed a recording was made with, if it names one.
    std::optional<std::uint64_t> seed() const { return m_seed; }
    // The scene a recording started in, and whether its debug keys were on.
    std::optional<int> scene() const { return m_scene; }
    std::optional<bool> debug_keys() const { return m_debug_keys; }
    // Whether an event's line time is when it happened: always in a written script, in a
    // recording only when it says so.
    bool event_times() const { return m_frames.empty() || m_event_times; }
    // The stored settings a recording started with: the replay starts from these alone.
    bool has_store() const { return !m_store.empty(); }
    const std::vector<ScriptEvent>& store() const { return m_store; }
    // A recording's frame times, in order (empty for a written script).
    const std::vector<double>& frames() const { return m_frames; }
    // Pushes the events due by `frame_end_time` (the simulated time the coming frame reaches);
    // with frame lines, those of the next recorded frame.
    // Returns false, with a one-line reason, if an event cannot be applied (a press of a name
    // that no active element has).
    [[nodiscard]] bool feed(Engine& engine, double frame_end_time, std::string& error);
    bool finished() const { return m_next >= m_events.size() && m_pending.empty(); }

  private:
    struct FrameLine {
        double time;
        int line;
        double duration;
    };
    // An input event as the player keeps it: a recording holds hundreds of thousands.
    struct PlayEvent {
        double time = 0.0;
        double x = 0.0;
        double y = 0.0;
        int line = 0;
        std::uint32_t name = 0;  // into m_names
        ScriptEvent::Kind kind = ScriptEvent::Kind::Tap;
        std::int8_t pointer = -1;
        std::int8_t button = 0;
        bool down = false;
    };
    explicit ScriptPlayer(std::string label) : m_label(std::move(label)) {}
    void take(ScriptEvent&& e);
    void finish();

    std::vector<PlayEvent> m_events;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::uint32_t> m_name_index;  // while parsing
    std::vector<FrameLine> m_frame_lines;                         // while parsing
    std::string m_label;
    std::optional<std::uint64_t> m_seed;
    std::vector<double> m_frames;
    std::vector<ScriptEvent> m_store;
    std::optional<int> m_scene;
    std::optional<bool> m_debug_keys;
    bool m_event_times = false;
    std::vector<std::uint32_t> m_event_frame;  // with frame lines: the frame each event belongs to
    std::size_t m_frames_fed = 0;
    std::size_t m_next = 0;
    std::vector<InputEvent> m_pending;  // the release half of taps, one frame later
};

}  // namespace pp
