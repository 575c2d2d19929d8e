#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pp {

// Reads a whole file of at most `max_bytes` into `out`. A larger file, a device that never ends
// (/dev/zero) or an unreadable path gives false and a one-line reason naming the limit; nothing
// past the limit is read.
[[nodiscard]] bool read_file_limited(const std::filesystem::path& path, std::size_t max_bytes,
                                     std::string& out, std::string& error);

}  // namespace pp
