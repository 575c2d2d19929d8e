/*
 * Holds a JSON object and answers typed lookups by dotted path. Loading parses into a temporary
 * and replaces the root only when everything succeeded. The typed getters share find(), and a
 * value of the wrong type counts as missing, while set() walks the same kind of path but builds
 * what it lacks.
 */
#include "engine/core/config.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/read_file.h"

namespace pp {

bool Config::load_file(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!read_file_limited(path, k_max_file_bytes, text, error)) {
        error = "config file: " + error;
        return false;
    }
    if (!load_text(text, error)) {
        error = quote_text(path.string()) + ": " + error;
        return false;
    }
    return true;
}

bool Config::load_text(std::string_view text, std::string& error) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The line and column of the byte the parser stopped at, counted from 1.
        const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        // For a newline at index 1 and a stop at index 4, the line starts at 2 and the column is
        // 3. Without an earlier newline, npos + 1 wraps to 0, the start of the text.
        const std::size_t line_start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        error = "not valid JSON at line " + std::to_string(line) + ", column " +
                std::to_string(at - line_start + 1);
        return false;
    } catch (const nlohmann::json::exception&) {
        error = "not valid JSON";
        return false;
    }
    if (!parsed.is_object()) {
        error = "the top level must be a JSON object";
        return false;
    }
    m_root = std::move(parsed);
    return true;
}

const nlohmann::json* Config::find(std::string_view path) const {
    const nlohmann::json* node = &m_root;
    std::size_t start = 0;
    // The bound is inclusive so that a path ending in a dot still looks up its last, empty key.
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string key(path.substr(start, dot == std::string_view::npos ? path.npos : dot - start));
        if (!node->is_object()) {
            return nullptr;
        }
        const auto it = node->find(key);
        if (it == node->end()) {
            return nullptr;
        }
        node = &*it;
        if (dot == std::string_view::npos) {
            return node;
        }
        start = dot + 1;
    }
    return nullptr;
}

void Config::set(std::string_view path, nlohmann::json value) {
    nlohmann::json* node = &m_root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string key(path.substr(start, dot == std::string_view::npos ? path.npos : dot - start));
        // A plain value in the way is replaced: setting "a.b" while "a" holds 5 loses the 5.
        if (!node->is_object()) {
            *node = nlohmann::json::object();
        }
        if (dot == std::string_view::npos) {
            (*node)[key] = std::move(value);
            return;
        }
        // A missing key is inserted as null here, and the next pass turns it into an object.
        node = &(*node)[key];
        start = dot + 1;
    }
}

std::string Config::get_string(std::string_view path, std::string_view fallback) const {
    const auto* v = find(path);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

long long Config::get_int(std::string_view path, long long fallback) const {
    const auto* v = find(path);
    // No conversion is made: 3.0 is a floating-point number in JSON terms and gives the fallback.
    return v && v->is_number_integer() ? v->get<long long>() : fallback;
}

double Config::get_double(std::string_view path, double fallback) const {
    const auto* v = find(path);
    // Wider than get_int(): whole numbers are accepted too, so 3 reads as 3.0.
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool Config::get_bool(std::string_view path, bool fallback) const {
    const auto* v = find(path);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace pp
