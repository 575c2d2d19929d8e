#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"

namespace pp {

// Writes what a window session's player did as an input script that the headless runner replays
// to the same trace: the seed first, then per frame its length and the input it took, each event
// stamped with when it happened within the frame (see input_script.h for the extra actions).
class InputRecorder {
  public:
    // What the session starts from goes first: the seed, the scene and the stored settings.
    InputRecorder(Engine& engine, std::uint64_t seed, int scene);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Call right before engine.frame(dt), after the frame's input was queued.
    void before_frame(double dt);
    const std::string& text() const { return m_text; }
    [[nodiscard]] bool write(const std::filesystem::path& path, std::string& error) const;

    // A pointer position as a fraction of the screen that the runner turns back into the same pixel
    // (on the screen; one off it is held at the edge, as a script cannot say more).
    static double fraction(float pixels, float screen);

  private:
    Engine& m_engine;
    Vec2 m_screen{0.0f};
    std::string m_text;
    std::string m_pending;  // app pause and resume since the last frame
    int m_listener = 0;
};

// Keeps a window session's log in `DIR/session.log`, line by line, and its recording safe: on an
// error line (checked after each frame) or a crash, the recording so far goes beside the log, to
// `DIR/session-input.txt`, and a line on stderr says where.
class CrashRecording {
  public:
    CrashRecording(Engine& engine, const InputRecorder& recorder, const std::filesystem::path& dir);
    ~CrashRecording();
    CrashRecording(const CrashRecording&) = delete;
    CrashRecording& operator=(const CrashRecording&) = delete;
    // Writes the recording once the log holds an error line it has not yet reported.
    void after_frame();
    std::filesystem::path input_path() const { return m_dir / "session-input.txt"; }
    std::filesystem::path log_path() const { return m_dir / "session.log"; }

  private:
    Engine& m_engine;
    const InputRecorder& m_recorder;
    std::filesystem::path m_dir;
    std::FILE* m_log = nullptr;
    std::size_t m_errors_seen = 0;
};

}  // namespace pp
