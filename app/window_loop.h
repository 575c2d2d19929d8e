#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "engine/core/engine.h"

namespace pp {

class Window;
class OpenAlAudioDevice;
class InputRecorder;
class CrashRecording;

// How one shown frame spent its time, in milliseconds, from the top of the loop to the return
// of its swap. `shown` is when the swap returned, in seconds since the loop started.
struct FrameRecord {
    double shown = 0.0;
    double update_ms = 0.0;  // input, script and the game's frame
    double draw_ms = 0.0;    // handing the world and the interface to GL
    double finish_ms = 0.0;  // waiting for GL to finish the picture (the rasteriser)
    double wait_ms = 0.0;    // holding the finished picture until its turn
    double swap_ms = 0.0;    // presenting it
    float world_scale = 1.0f;
};

// The frame records as text: a header line, then one line per frame, the interval from the
// previous frame's swap first.
std::string format_frame_records(const std::vector<FrameRecord>& records);

// Whether a GL renderer's name (a browser's unmasked one included) is a rasteriser on the CPU,
// where the world is drawn at the full size unless a scale is asked for.
bool software_renderer(const std::string& name);

// When, on the engine's unscaled clock, an event stamped `stamp_ms` (SDL's tick count) happened
// in a frame of `length` seconds from `start` that is stepped at tick `now_ms`: as long before
// the frame's end as it came before now, and never before the frame's start.
double event_time(double start, double length, std::uint32_t now_ms, std::uint32_t stamp_ms);

// The game in an SDL window. Open it before the engine is made, so the GL context outlives the
// GL objects of the engine's systems; attach it before the first scene loads, so every audio
// source plays on the window's sound device.
class WindowSession {
  public:
    static std::unique_ptr<WindowSession> open(const Options& options, std::string& error,
                                               const std::string& title = "Playground Peril");
    ~WindowSession();

    // Gives the engine the window's sound, drawing, screen size, browser launcher and rumble.
    void attach(Engine& engine);
    // Runs frames until the window is closed (or, with --screenshot, until the picture is
    // taken; with --seconds, until that much simulated time has passed). Returns the exit status.
    int run(Engine& engine, const Options& options, ScriptPlayer* script);
    // The same loop a frame at a time, for a host that calls back once per frame (a browser):
    // begin, then step until it returns the exit status, then end with that status.
    void begin(Engine& engine, const Options& options, ScriptPlayer* script);
    std::optional<int> step();
    int end(int status, const Options& options);
    const std::vector<FrameRecord>& frame_records() const { return m_records; }
    // Keeps each frame's length and input (and writes them out on an error line or a crash).
    void set_recorder(InputRecorder* recorder, CrashRecording* crash) {
        m_recorder = recorder;
        m_crash = crash;
    }

  private:
    struct Loop;
    WindowSession() = default;
    std::unique_ptr<Loop> m_loop;
    std::unique_ptr<Window> m_window;
    OpenAlAudioDevice* m_openal = nullptr;
    std::vector<FrameRecord> m_records;
    InputRecorder* m_recorder = nullptr;
    CrashRecording* m_crash = nullptr;
};

}  // namespace pp
