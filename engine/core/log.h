#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pp {

enum class LogLevel { Info, Warning, Error, Event };

struct LogLine {
    double time = 0.0;  // simulated seconds since start
    LogLevel level = LogLevel::Info;
    std::string text;
};

// The platform log: plain lines, warnings, error lines, and engine events ("scene 1 NAME",
// "sound click 1.00") for the trace. Safe to write from a worker thread.
class Log {
  public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void event(std::string_view text) { write(LogLevel::Event, text); }
    void write(LogLevel level, std::string_view text);

    // Prints every line in the trace format: the lines already kept first (start-up), then each
    // line as it is written.
    void set_trace(std::FILE* out);
    // Prints warnings and errors in the trace format, those already kept first, then as written.
    void set_console(std::FILE* out);
    // A second place every line goes to as it is written, whole (a session's log file), so a
    // crash loses none of them. Writes the lines kept so far first.
    void set_copy(std::FILE* out);
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }
    // Lines kept for tests and tools (the oldest are dropped past the cap).
    std::vector<LogLine> lines() const;
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;
    void clear();
    // Error lines written since the start (never dropped, unlike the lines).
    std::size_t error_count() const {
        std::lock_guard lock(m_mutex);
        return m_error_count;
    }

    static std::string format(const LogLine& line);

  private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    std::FILE* m_trace = nullptr;
    std::FILE* m_console = nullptr;
    std::FILE* m_copy = nullptr;
    std::size_t m_error_count = 0;
    std::function<double()> m_clock;
    static constexpr std::size_t k_max_lines = 200000;
};

// Text from outside (a file, a command line, a store) made fit for one line of a message: control
// characters, invalid UTF-8 and invisible or direction-changing characters become escapes
// (\x0a, \x1b, \u{202e}) and a backslash is doubled. Once the escaped text reaches `max_bytes` the
// rest is cut and "..." marks it; a `max_bytes` of 0 keeps the whole text.
std::string escape_text(std::string_view text, std::size_t max_bytes = 0);
// Raw text made safe for one line as escape_text does, except that a backslash stays as it is, so
// text escaped already comes through unchanged. Every log line goes through it.
std::string one_line(std::string_view text);
// escape_text in double quotes, cut at 80 bytes: the form in which error messages echo input.
std::string quote_text(std::string_view text);

}  // namespace pp
