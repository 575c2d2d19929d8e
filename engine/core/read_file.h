#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pp {

// Reads a whole regular file of at most `max_bytes` into `out`. A larger file, anything that is not
// a regular file (a pipe, a device such as /dev/zero) or an unreadable path gives false and a
// one-line reason; nothing past the limit is read, and nothing waits for a writer.
[[nodiscard]] bool read_file_limited(const std::filesystem::path& path, std::size_t max_bytes,
                                     std::string& out, std::string& error);

}  // namespace pp
