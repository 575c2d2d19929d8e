/*
 * Vets web addresses and passes the accepted ones to a replaceable opener, keeping a history of
 * them. Url::open runs is_allowed first, records the address, then calls the opener, or stops
 * there with success when none is set. The opener and the history live in one function-local
 * static that all the static methods share. Url::launch is a separate route that starts a program
 * in a detached process and learns through a pipe whether the exec worked; it does not check the
 * address itself, so callers pass one that is_allowed has accepted.
 */
#include "engine/platform/url.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/core/engine.h"

namespace pp {

namespace {

struct UrlState {
    Url::Opener opener;
    std::vector<std::string> opened;
};

// Built on first use, so an opener can be installed even while other globals are still being
// constructed.
UrlState& state() {
    static UrlState s;
    return s;
}

// Counted in bytes of the whole address, scheme included.
constexpr std::size_t k_max_length = 2048;

// Without a current engine there is no log to write to and the text is dropped; callers still
// report failure through their return value.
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

// Expects the host alone, with port and scheme already cut off. The 253 limit is tested before a
// final dot is removed, so that dot counts towards it.
bool valid_host(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    if (host.front() == '[') {  // an IPv6 literal
        // The size test rejects "[]". A lone "[" fails on the closing bracket first, so the
        // iterator range is never reversed.
        return host.back() == ']' && host.size() > 2 &&
               std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    }
    // Dot-separated labels of 1 to 63 letters, digits and inner hyphens; one final dot may stand.
    if (host.back() == '.') {
        host.remove_suffix(1);
    }
    // Each pass checks one label and moves past its dot. "a..b" fails on the empty middle label,
    // and "." fails too, since removing the final dot leaves one empty label.
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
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

// Tests run from cheap to structural and the first failure gives the reason. On success *why is
// left untouched.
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
    // The cast matters: with a signed char, bytes from 0x80 up would be negative and count as
    // below 0x20, refusing all non-ASCII text here.
    for (const char ch : address) {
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
    // The authority ends at the first slash, question mark or hash, or at the end of the text. An
    // @ further on, in a path or query, is therefore accepted.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        // user:password@host hides the real host from a reader.
        return refuse("addresses with a user name are not opened");
    }
    std::string_view host = authority;
    // A colon inside brackets belongs to an IPv6 literal, not to a port. In "[::1]" a bracket
    // follows the last colon, so the whole text stays the host; in "[::1]:80" none does, so the
    // port is "80" and the host "[::1]".
    if (const auto colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return refuse("the address has a bad port");
        }
        // At most five digits reach this point, so the largest value is 99999 and stoi can neither
        // overflow nor throw.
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
    // Recorded before the opener runs, so the history also holds addresses whose opening then
    // failed, but none that were refused.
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

#if !defined(__EMSCRIPTEN__)
namespace {

// Gives the first executable match in PATH order, or an empty string. Empty PATH entries, which a
// shell reads as the current directory, are skipped.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const std::string candidate = std::string(dir) + "/" + program;
            // Directories usually carry the execute bit as well, so access alone would accept one
            // named like the program.
            if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
                return candidate;
            }
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return {};
}

// In the child, between fork and exec, only calls that take no lock: every open file of the
// game is marked to close at the exec.
void close_on_exec_from(int first) {
#if defined(__linux__) && defined(SYS_close_range)
    // Descriptors are marked rather than closed because the child still needs its pipe end to
    // report a failed exec. If the kernel lacks the call or this flag, the loop below does the
    // marking.
    if (::syscall(SYS_close_range, first, ~0u, 4 /* CLOSE_RANGE_CLOEXEC */) == 0) {
        return;
    }
#endif
    const long max = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = first; fd < max; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) {
            (void)::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

}  // namespace

bool Url::launch(const std::string& program, const std::string& address, std::string& error) {
    const std::string file = find_on_path(program);
    if (file.empty()) {
        error = "no browser launcher (" + program + ") is installed";
        return false;
    }
    // Everything the child needs is made before the fork: a child of a threaded program that
    // allocates can block on a lock another thread held.
    std::string arg0 = program;
    std::string arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    int report[2];
    // Close-on-exec on the pipe is the success signal: a working exec closes the write end without
    // a byte sent.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start ") + program + ": " + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot start ") + program + ": " + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // A second fork, so the launcher is nobody's child to wait for once the first one ends.
        ::setsid();
        if (::fork() != 0) {
            ::_exit(0);
        }
        close_on_exec_from(3);
        ::execv(file.c_str(), argv);
        // execv returns only on failure. Its errno is saved at once, before another call can
        // change it, and sent to the game as raw bytes.
        const int why = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &why, sizeof why);
        ::_exit(127);
    }
    ::close(report[1]);
    // The game's own write end had to be closed first, or the read below would never see end of
    // file. This wait reaps the first child, which exits right after its fork; a signal only
    // restarts it.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int why = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // A full int is the errno of a failed exec. End of file gives 0 bytes and means the launcher
    // was started, not that it managed to show the page.
    if (got == static_cast<ssize_t>(sizeof why)) {
        error = std::string("cannot start ") + program + ": " + std::strerror(why);
        return false;
    }
    return true;
}
#else
bool Url::launch(const std::string& program, const std::string&, std::string& error) {
    error = "no browser launcher (" + program + ") in this build";
    return false;
}
#endif

// An empty opener puts open() back to recording only.
void Url::set_opener(Opener opener) {
    state().opener = std::move(opener);
}

// The reference is to the live list, so a later open() or clear_history() changes what it shows
// and can invalidate iterators into it.
const std::vector<std::string>& Url::opened() {
    return state().opened;
}

void Url::clear_history() {
    state().opened.clear();
}

}  // namespace pp
