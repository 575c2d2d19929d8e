#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pp {

// An 8-bit RGBA picture, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

// Writes a picture as an RGBA PNG (libpng). False with a reason when it cannot be written.
[[nodiscard]] bool write_png(const std::string& path, const Picture& picture, std::string& error);
// Reads any PNG as 8-bit RGBA (libpng); false with a reason when it is not a readable PNG.
[[nodiscard]] bool read_png(const std::string& path, Picture& picture, std::string& error);

}  // namespace pp
