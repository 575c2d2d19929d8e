/*
 * Translates a page address's query into the argument list that parse_options reads, so the
 * browser and the desktop share one set of option checks. Each parameter is split first and
 * decoded afterwards, then refused, reduced to a bare switch, or passed on as a name and a value.
 * Unknown names are passed on as well, for the parser to report.
 */
#include "app/query_options.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"

namespace pp {

namespace {

// Returns -1 for any other character, which decode uses to recognise a stray "%".
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Form decoding: "+" is a blank, %XX a byte; a stray "%" stays as it is.
std::string decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, a slash. The output is not scanned again, so "%252F"
            // becomes "%2F".
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// These take no value in parse_options, so a "1" passed along would be read there as an unknown
// option.
constexpr std::array<std::string_view, 3> k_switches{"trace", "debug-keys", "help"};
// Options of a desktop program: files it writes, a run without a page, a window's size, printed
// listings.
constexpr std::array<std::string_view, 11> k_desktop_only{
    "headless",    "data", "config",        "record",      "screenshot", "at",
    "frame-times", "dump", "dump-settings", "list-scenes", "size"};

}  // namespace

std::optional<std::vector<std::string>> args_from_query(std::string_view query, std::string& error) {
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    std::vector<std::string> args;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        // Only the first equals sign separates, so "set=a=1" keeps "a=1" as its value. Splitting
        // before decoding lets %26 and %3D stand for plain characters inside a value.
        const auto eq = part.find('=');
        const std::string name = decode(part.substr(0, eq));
        const bool has_value = eq != std::string_view::npos;
        const std::string value = has_value ? decode(part.substr(eq + 1)) : std::string{};
        if (std::find(k_desktop_only.begin(), k_desktop_only.end(), name) != k_desktop_only.end()) {
            error = "--" + name + " is not available in the browser";
            return std::nullopt;
        }
        if (std::find(k_switches.begin(), k_switches.end(), name) != k_switches.end()) {
            if (!has_value || value == "1") {
                args.push_back("--" + name);
            } else if (value != "0") {
                error = name + "= needs 1 or 0, not " + quote_text(value);
                return std::nullopt;
            }
            continue;
        }
        args.push_back("--" + name);
        if (has_value) {
            args.push_back(value);
        }
    }
    return args;
}

}  // namespace pp
