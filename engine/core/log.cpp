/*
 * Keeps the engine's log lines in memory and copies them to up to three output streams as they are
 * written. Each line passes through write, which makes the text safe for one line, prints it where
 * it belongs and then stores it. The setters for the streams replay the stored lines first, so a
 * stream attached late still gets the earlier ones. One mutex guards the streams, the stored lines
 * and the error count. The escaping functions share one routine and also serve messages outside
 * the log.
 */
#include "engine/core/log.h"

#include <algorithm>

namespace pp {

namespace {

bool reaches_console(LogLevel level) {
    return level == LogLevel::Warning || level == LogLevel::Error;
}

// Flushes after each line, so the stream is up to date even if the program stops right afterwards.
void print(std::FILE* out, const LogLine& line) {
    const std::string formatted = Log::format(line);
    std::fprintf(out, "%s\n", formatted.c_str());
    std::fflush(out);
}

// The length of the UTF-8 sequence at `s[i]` and its code point; 0 when it is not valid UTF-8.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    // 0xc0 and 0xc1 could only start overlong forms and anything above 0xf4 would pass 0x10ffff,
    // so neither counts as a lead byte. Example: 0xc3 0xa9 keeps 3 from the lead byte, then (3 <<
    // 6) | 0x29 gives 0xe9.
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        n = 2;
        cp = b0 & 0x1fu;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        cp = b0 & 0x0fu;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (i + n > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xc0u) != 0x80u) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3fu);
    }
    // Two-byte forms need no overlong check, as the lead byte range already rules them out.
    // Surrogates are refused because UTF-8 may not encode them.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        return 0;
    }
    return n;
}

// Characters that print as nothing or turn the text around: C1 controls, zero-width and
// direction marks, line and paragraph separators, bidirectional embeddings and isolates.
bool invisible(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || cp == 0xad || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2069) || cp == 0xfeff;
}

}  // namespace

namespace {

// The escapes of escape_text; `double_backslash` false leaves a text that was escaped already as
// it is while still making raw text safe.
std::string escape(std::string_view text, std::size_t max_bytes, bool double_backslash) {
    static const char* hex = "0123456789abcdef";
    bool cut = false;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Tested only between characters, so no escape or UTF-8 sequence is split, but the result
        // can run past the limit. With a limit of 3, "ab", a newline and "c" give "ab\x0a...": 2
        // bytes still let the escape in, and 6 stop the loop.
        if (max_bytes > 0 && out.size() >= max_bytes) {
            cut = true;
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && double_backslash) {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char32_t cp = 0;
            const std::size_t n = decode_utf8(text, i, cp);
            // Only the one bad byte is escaped; decoding resumes at the next byte, so valid text
            // after it survives.
            if (n == 0) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else if (invisible(cp)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
                out += buf;
                i += n;
                continue;
            } else {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        }
        ++i;
    }
    if (cut) {
        out += "...";
    }
    return out;
}

}  // namespace

std::string escape_text(std::string_view text, std::size_t max_bytes) {
    return escape(text, max_bytes, true);
}

std::string one_line(std::string_view text) {
    // A backslash counts as plain here, which agrees with the escape call below leaving it single.
    // Tabs and newlines do not, and become \x09 and \x0a.
    const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7f;
    });
    return plain ? std::string(text) : escape(text, 0, false);
}

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    // The 80 byte limit applies before quotes gain their backslash, so the result can be longer.
    // Backslashes are already doubled, so an added one can only belong to a quote.
    for (const char c : escape_text(text, 80)) {
        if (c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void Log::set_trace(std::FILE* out) {
    // Held through the replay, so a line written meanwhile by another thread comes after the old
    // ones, neither lost nor printed twice.
    std::lock_guard lock(m_mutex);
    m_trace = out;
    if (out) {
        for (const auto& l : m_lines) {
            print(out, l);
        }
    }
}

void Log::set_console(std::FILE* out) {
    std::lock_guard lock(m_mutex);
    m_console = out;
    if (out) {
        for (const auto& l : m_lines) {
            if (reaches_console(l.level)) {
                print(out, l);
            }
        }
    }
}

void Log::write(LogLevel level, std::string_view text) {
    // Whatever a line quotes (a setting, a file, a service's answer), it stays one line: no text
    // can end it early and start a line of its own in the trace.
    LogLine line{m_clock ? m_clock() : 0.0, level, one_line(text)};
    // Covers printing as well as storing, so the streams show lines in the same order as m_lines.
    std::lock_guard lock(m_mutex);
    if (level == LogLevel::Error) {
        ++m_error_count;
    }
    if (m_trace) {
        print(m_trace, line);
    }
    // When console and trace are the same stream, the trace has already printed the line.
    if (m_console && m_console != m_trace && reaches_console(level)) {
        print(m_console, line);
    }
    if (m_copy) {
        const std::string formatted = format(line);
        std::fprintf(m_copy, "%s\n", formatted.c_str());
        std::fflush(m_copy);
    }
    // Drops a tenth at once: at 200000 lines the oldest 20000 go, so the costly shift of the rest
    // happens once in 20000 writes rather than on each.
    if (m_lines.size() >= k_max_lines) {
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(k_max_lines / 10));
    }
    m_lines.push_back(std::move(line));
}

void Log::set_copy(std::FILE* out) {
    std::lock_guard lock(m_mutex);
    m_copy = out;
    if (m_copy) {
        for (const LogLine& line : m_lines) {
            std::fprintf(m_copy, "%s\n", format(line).c_str());
        }
        std::fflush(m_copy);
    }
}

// A warning "low" at 1.5 seconds becomes "[1.500] WARNING low"; an Info line carries no mark after
// the time.
std::string Log::format(const LogLine& line) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%.3f] ", line.time);
    std::string out = stamp;
    switch (line.level) {
        case LogLevel::Info:
            break;
        case LogLevel::Warning:
            out += "WARNING ";
            break;
        case LogLevel::Error:
            out += "ERROR ";
            break;
        case LogLevel::Event:
            out += "# ";
            break;
    }
    out += line.text;
    return out;
}

// Returns a copy made under the lock, so the caller can walk it while other threads write.
std::vector<LogLine> Log::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> Log::texts(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& l : m_lines) {
        if (l.level == level) {
            out.push_back(l.text);
        }
    }
    return out;
}

bool Log::contains(std::string_view text) const {
    // Takes no lock itself: count locks the mutex, which is not recursive.
    return count(text) > 0;
}

// Matches whole lines, not parts of them, against the stored text, which one_line has already
// escaped.
std::size_t Log::count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

// The error count and the attached streams stay as they are.
void Log::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace pp
