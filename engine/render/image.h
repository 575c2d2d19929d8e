#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pp {

// An 8-bit RGBA picture, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)) *
                       4];
    }
};

// Writes an RGBA PNG through libpng. False with `error` set when the file cannot be written.
[[nodiscard]] bool write_png(const std::filesystem::path& path, const RgbaImage& image,
                             std::string* error = nullptr);
// Reads any PNG as 8-bit RGBA through libpng; false with a reason when it is not a readable PNG.
[[nodiscard]] bool read_png(const std::filesystem::path& path, RgbaImage& image, std::string& error);
// The same, empty on any failure.
RgbaImage read_png(const std::filesystem::path& path);

// Reads the bound framebuffer of the current GL context (empty without one).
RgbaImage capture_framebuffer(int width, int height);

}  // namespace pp
