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

UrlState& state() {
    static UrlState s;
    return s;
}

constexpr std::size_t k_max_length = 2048;

void log_error(const std::string& text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().error(text);
    }
}

// The address as it may appear in a log line: printable, and short.
std::string printable(std::string_view s) {
    std::string out;
    for (const char ch : s.substr(0, 120)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    if (s.size() > 120) {
        out += "...";
    }
    return out;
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

bool valid_host(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    if (host.front() == '[') {  // an IPv6 literal
        return host.back() == ']' && host.size() > 2 &&
               std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    }
    if (host.front() == '.' || host.front() == '-' || host.back() == '-') {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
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
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`') {
            return refuse("the address holds spaces, quotes or control characters");
        }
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
    if (const auto colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return refuse("the address has a bad port");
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
        log_error("refused to open \"" + printable(address) + "\": " + why);
        return false;
    }
    const std::string a(address);
    UrlState& s = state();
    s.opened.push_back(a);
    if (Engine* e = Engine::current_or_null()) {
        e->log().event("url " + a);
    }
    if (!s.opener) {
        return true;  // headless: recorded only
    }
    std::string error;
    if (!s.opener(a, error)) {
        log_error("cannot open \"" + a + "\": " + error);
        return false;
    }
    return true;
}

void Url::set_opener(Opener opener) {
    state().opener = std::move(opener);
}

const std::vector<std::string>& Url::opened() {
    return state().opened;
}

void Url::clear_history() {
    state().opened.clear();
}

}  // namespace pp
