#include "engine/core/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace pp {

namespace {

// A file name in a message: quoted, on one line, and long enough to tell which file.
std::string shown(const std::filesystem::path& path) {
    return "\"" + escape_text(path.string(), 400) + "\"";
}

}  // namespace

bool read_file_limited(const std::filesystem::path& path, std::size_t max_bytes, std::string& out,
                       std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + shown(path) + ": it is a folder";
        return false;
    }
    // A pipe or a device would block the open or never end: only a regular file is read. The
    // open does not wait for a writer, and the check is made again on what was opened.
    const auto refuse_kind = [&] {
        error = "cannot read " + shown(path) + ": it is not a regular file (a pipe, a device or a socket)";
        return false;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return refuse_kind();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read " + shown(path) + ": " + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse_kind();
    }
    // One byte past the limit tells a file of exactly the limit from a larger one.
    std::string text(max_bytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "cannot read " + shown(path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > max_bytes) {
        error = shown(path) + " is larger than the limit of " + std::to_string(max_bytes) + " bytes";
        return false;
    }
    text.resize(got);
    out = std::move(text);
    return true;
}

}  // namespace pp
