#include "engine/core/read_file.h"

#include <fstream>

#include "engine/core/log.h"

namespace pp {

bool read_file_limited(const std::filesystem::path& path, std::size_t max_bytes, std::string& out,
                       std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + quote_text(path.string()) + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + quote_text(path.string());
        return false;
    }
    // One byte past the limit tells a file of exactly the limit from a larger one.
    std::string text(max_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = "cannot read " + quote_text(path.string());
        return false;
    }
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > max_bytes) {
        error = quote_text(path.string()) + " is larger than the limit of " + std::to_string(max_bytes) +
                " bytes";
        return false;
    }
    text.resize(got);
    out = std::move(text);
    return true;
}

}  // namespace pp
