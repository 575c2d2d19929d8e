#include "app/input_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

#include "app/input_script.h"
#include "engine/storage/settings_store.h"

namespace pp {

namespace {

std::string number(double v) {
    // The longest result, such as -1.7976931348623157e+308, takes 24 characters, so 40 are enough.
    // The text can look odd: 0.1 becomes 0.10000000000000001.
    char buf[40];
    // Seventeen digits read back as the very same double.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

InputRecorder::InputRecorder(Engine& engine, std::uint64_t seed, int scene) : m_engine(engine) {
    m_text = "# a recorded session: replay with --headless --input FILE\n0 seed " + std::to_string(seed) +
             "\n0 scene " + std::to_string(scene) + "\n0 debug-keys " + (engine.debug_keys() ? "1" : "0") +
             "\n0 event-times 1\n";
    // The store as the session found it: progress and settings steer the run as much as input.
    const SettingsStore& store = m_engine.settings();
    for (const auto& [key, value] : store.entries()) {
        // A number past 32 bits (written by another program) is read as the nearest 32-bit one.
        const std::optional<std::int64_t> number = store.stored_int(key);
        if (key.empty() || key.find('#') != std::string::npos ||
            key.find_first_of(" \t\r\n") != std::string::npos) {
            continue;  // not a word of a script line; the game writes no such key
        }
        m_text += number ? "0 store-int " + key + " " +
                               std::to_string(std::clamp<std::int64_t>(*number, INT32_MIN, INT32_MAX)) + "\n"
                         : "0 store-text " + key + " " + escape_script_text(value) + "\n";
    }
    m_listener =
        m_engine.add_pause_listener([this](bool paused) { m_pending += paused ? "pause\n" : "resume\n"; });
}

InputRecorder::~InputRecorder() {
    m_engine.remove_pause_listener(m_listener);
}

// Pixel 480 on a screen 1920 wide gives 0.25. A screen without a size gives 0 instead of a
// division by zero.
double InputRecorder::fraction(float pixels, float screen) {
    if (screen <= 0.0f) {
        return 0.0;
    }
    // In double the runner's fraction * screen rounds back to the very float pixel.
    return std::clamp(static_cast<double>(pixels) / static_cast<double>(screen), 0.0, 1.0);
}

void InputRecorder::before_frame(double dt) {
    const double start = m_engine.unscaled_time();
    // What holds from the frame's start is stamped with it, so that it comes before the input.
    const std::string from_start = number(start) + " ";
    m_text += from_start + "frame " + number(dt) + "\n";
    const Vec2 screen = m_engine.screen_size();
    if (screen != m_screen) {
        m_screen = screen;
        m_text += from_start + "screen " + number(screen.x) + " " + number(screen.y) + "\n";
    }
    std::size_t from = 0;
    for (std::size_t nl; (nl = m_pending.find('\n', from)) != std::string::npos; from = nl + 1) {
        m_text += from_start + m_pending.substr(from, nl + 1 - from);
    }
    m_pending.clear();
    for (const InputEvent& e : m_engine.input().queued()) {
        // When it happened within the frame; the frame's start for an event without a time.
        const std::string at = number(std::clamp(e.time.value_or(start), start, start + dt)) + " ";
        const std::string xy =
            number(fraction(e.position.x, screen.x)) + " " + number(fraction(e.position.y, screen.y));
        const std::string finger = e.pointer >= 0 ? " " + std::to_string(e.pointer) + "\n" : "\n";
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                m_text += at + "down " + xy + finger;
                break;
            case InputEvent::Kind::PointerUp:
                m_text += at + "up " + xy + finger;
                break;
            case InputEvent::Kind::PointerMove:
                m_text += at + "move " + xy + finger;
                break;
            case InputEvent::Kind::MouseButton:
                // The primary button is the mouse pointer; the others only count as held.
                if (e.button == 0) {
                    m_text += at + (e.down ? "down " : "up ") + xy + "\n";
                } else if (e.button == 1 || e.button == 2) {
                    m_text += at + "button " + std::to_string(e.button) + (e.down ? " down\n" : " up\n");
                }
                break;
            case InputEvent::Kind::Key:
                // A '#' would start a comment; no key the game reads has one.
                if (!e.key.empty() && e.key.find('#') == std::string::npos &&
                    e.key.find('\n') == std::string::npos) {
                    m_text += at + "key " + e.key + (e.down ? " down\n" : " up\n");
                }
                break;
            case InputEvent::Kind::Stick:
                m_text += at + "stick " + number(std::clamp(e.stick.x, -1.0f, 1.0f)) + " " +
                          number(std::clamp(e.stick.y, -1.0f, 1.0f)) + "\n";
                break;
        }
    }
}

bool InputRecorder::write(const std::filesystem::path& path, std::string& error) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << m_text;
    // Closing flushes the buffer, so an error such as a full disk shows in the test below; a
    // failed open is caught there too.
    out.close();
    if (!out) {
        error = "cannot write the recording to " + path.string();
        return false;
    }
    return true;
}

// --- crash recording ----------------------------------------------------------------------------

namespace {

// What a signal handler may touch: plain memory, set up before the crash.
const std::string* g_crash_text = nullptr;
char g_crash_path[4096] = {};
char g_crash_note[4200] = {};
// The actions found before ours, index for index with k_signals, for the destructor to put back.
struct sigaction g_previous[3];
constexpr int k_signals[3] = {SIGSEGV, SIGABRT, SIGFPE};

void on_crash(int sig) {
    if (g_crash_text && g_crash_path[0]) {
        const int fd = ::open(g_crash_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, g_crash_text->data(), g_crash_text->size());
            ::close(fd);
            [[maybe_unused]] const ssize_t m = ::write(2, g_crash_note, std::strlen(g_crash_note));
        }
    }
    // Then die the way the signal would have killed us.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

CrashRecording::CrashRecording(Engine& engine, const InputRecorder& recorder,
                               const std::filesystem::path& dir)
    : m_engine(engine), m_recorder(recorder), m_dir(dir) {
    // Close-on-exec: a browser the game starts must not hold the log open for writing.
    m_log = std::fopen(log_path().string().c_str(), "we");
    if (m_log) {
        m_engine.log().set_copy(m_log);
    }
    const std::string path = input_path().string();
    if (path.size() < sizeof g_crash_path) {
        std::memcpy(g_crash_path, path.c_str(), path.size() + 1);
        std::snprintf(
            g_crash_note, sizeof g_crash_note,
            "playground-peril: crashed; the log is in %s and the session's input so far in %s (replay "
            "it with --headless --input)\n",
            log_path().string().c_str(), path.c_str());
        g_crash_text = &m_recorder.text();
        struct sigaction sa {};
        sa.sa_handler = on_crash;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 3; ++i) {
            sigaction(k_signals[i], &sa, &g_previous[i]);
        }
    }
}

CrashRecording::~CrashRecording() {
    // An instance that installed no handlers has nothing to undo here.
    if (g_crash_text == &m_recorder.text()) {
        for (int i = 0; i < 3; ++i) {
            sigaction(k_signals[i], &g_previous[i], nullptr);
        }
        g_crash_text = nullptr;
        g_crash_path[0] = '\0';
    }
    if (m_log) {
        // Detach first, or the log would be left holding a closed file.
        m_engine.log().set_copy(nullptr);
        std::fclose(m_log);
    }
}

void CrashRecording::after_frame() {
    const std::size_t errors = m_engine.log().error_count();
    if (errors <= m_errors_seen) {
        return;
    }
    // Noted before the write, so a failed write is not tried again until another error is logged.
    // Going from 2 errors to 5 in one frame gives one write.
    m_errors_seen = errors;
    std::string why;
    if (!m_recorder.write(input_path(), why)) {
        std::fprintf(stderr, "playground-peril: %s\n", why.c_str());
        return;
    }
    std::fprintf(
        stderr,
        "playground-peril: an error line was logged; the log is in %s and the session's input so far "
        "in %s (replay it with --headless --input)\n",
        log_path().string().c_str(), input_path().string().c_str());
}

}  // namespace pp
