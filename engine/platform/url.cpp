/*
 * Vets web addresses and hands the accepted ones to a replaceable callback. Opening runs the full
 * check first, then records the address, writes a log event and only then calls the callback. The
 * callback and the history live in one process-wide state object, so they outlast any single
 * engine. Refusals and callback failures both come back as false with an error line; a missing
 * callback counts as success.
 */
#include "engine/platform/url.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"

namespace pp {

namespace {

struct UrlState {
    Url::Opener opener;
    std::vector<std::string> opened;
};

// Built on first use, so an opener can be installed even while other static objects are still
// being constructed.
UrlState& state() {
    static UrlState s;
    return s;
}

constexpr std::size_t k_max_length = 2048;

// With no current engine the text is dropped; callers still report the failure through their
// return value.
void log_error(const std::string& text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().error(text);
    }
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Expects the host alone, with any port already cut off.
bool valid_host(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    if (host.front() == '[') {  // an IPv6 literal
        // The size test refuses a bare "[]"; "[::1]" passes. Only the characters between the
        // brackets are looked at, not how they are grouped.
        return host.back() == ']' && host.size() > 2 &&
               std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    }
    // Dot-separated labels of 1 to 63 letters, digits and inner hyphens; one final dot may stand.
    if (host.back() == '.') {
        // "example.com." is checked as "example.com". A lone "." becomes empty and fails the
        // empty-label test below.
        host.remove_suffix(1);
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        // Each pass takes the text up to the next dot, or to the end. "a..b" yields "a" and then
        // an empty label, which is refused.
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; })) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

}  // namespace

bool Url::is_allowed(std::string_view address, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) {
            *why = reason;
        }
        return false;
    };
    if (address.empty()) {
        return refuse("the address is empty");
    }
    if (address.size() > k_max_length) {
        return refuse("the address is too long");
    }
    for (const char ch : address) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test.
        // As unsigned values they pass here and are left to the escape comparison below.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`') {
            return refuse("the address holds spaces, quotes or control characters");
        }
    }
    // Bytes that are not UTF-8, and characters that show nothing or turn the text around (U+0085,
    // U+202E ...), would make the address read differently from what is opened.
    if (escape_text(address) != address) {
        return refuse("the address holds invisible or direction-changing characters");
    }
    std::string_view rest;
    if (starts_with_nocase(address, "https://")) {
        rest = address.substr(8);
    } else if (starts_with_nocase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return refuse("only http and https addresses are opened");
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        // user:password@host hides the real host from a reader.
        return refuse("addresses with a user name are not opened");
    }
    std::string_view host = authority;
    // A closing bracket after the last colon means that the colon belongs to an IPv6 literal.
    // "[::1]" therefore has no port, while "[::1]:80" has port 80.
    if (const auto colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // One to five digits keep the number at 99999 or below, so std::stoi cannot throw.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return refuse("the address has a bad port");
        }
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) {
            return refuse("the address has a port outside 1 to 65535");
        }
        host = authority.substr(0, colon);
    }
    if (!valid_host(host)) {
        return refuse("the address has no valid host name");
    }
    return true;
}

bool Url::open(std::string_view address) {
    std::string why;
    if (!is_allowed(address, &why)) {
        log_error("refused to open \"" + escape_text(address, 120) + "\": " + why);
        return false;
    }
    const std::string a(address);
    UrlState& s = state();
    // Recorded before the opener runs, so an address whose opening fails stays in the history too.
    // Refused ones never get here.
    s.opened.push_back(a);
    if (Engine* e = Engine::current_or_null()) {
        e->log().event("url " + escape_text(a));
    }
    if (!s.opener) {
        return true;  // headless: recorded only
    }
    std::string error;
    if (!s.opener(a, error)) {
        log_error("cannot open " + quote_text(a) + ": " + error);
        return false;
    }
    return true;
}

void Url::set_opener(Opener opener) {
    state().opener = std::move(opener);
}

// This is the live list, not a copy: later calls to open and clear_history change what the
// reference shows.
const std::vector<std::string>& Url::opened() {
    return state().opened;
}

void Url::clear_history() {
    state().opened.clear();
}

}  // namespace pp
