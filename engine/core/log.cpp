#include "engine/core/log.h"

#include <algorithm>

namespace pp {

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{m_clock ? m_clock() : 0.0, level, std::string(text)};
    std::lock_guard lock(m_mutex);
    if (level == LogLevel::Error) {
        ++m_error_count;
    }
    if (m_trace) {
        const std::string formatted = format(line);
        std::fprintf(m_trace, "%s\n", formatted.c_str());
        std::fflush(m_trace);
    }
    if (m_copy) {
        const std::string formatted = format(line);
        std::fprintf(m_copy, "%s\n", formatted.c_str());
        std::fflush(m_copy);
    }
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
    return count(text) > 0;
}

std::size_t Log::count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

void Log::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace pp
