#include "engine/core/read_file.h"

#include <fstream>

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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + shown(path);
        return false;
    }
    // One byte past the limit tells a file of exactly the limit from a larger one.
    std::string text(max_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = "cannot read " + shown(path);
        return false;
    }
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > max_bytes) {
        error = shown(path) + " is larger than the limit of " + std::to_string(max_bytes) + " bytes";
        return false;
    }
    text.resize(got);
    out = std::move(text);
    return true;
}

}  // namespace pp
