#pragma once

#include <memory>
#include <string>

#include "app/input_script.h"
#include "app/options.h"
#include "engine/core/engine.h"

namespace pp {

class Window;
class OpenAlAudioDevice;
class InputRecorder;
class CrashRecording;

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
    // Keeps each frame's length and input (and writes them out on an error line or a crash).
    void set_recorder(InputRecorder* recorder, CrashRecording* crash) {
        m_recorder = recorder;
        m_crash = crash;
    }

  private:
    WindowSession() = default;
    std::unique_ptr<Window> m_window;
    OpenAlAudioDevice* m_openal = nullptr;
    InputRecorder* m_recorder = nullptr;
    CrashRecording* m_crash = nullptr;
};

}  // namespace pp
