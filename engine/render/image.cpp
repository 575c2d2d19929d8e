/*
 * Moves RGBA pictures between memory and PNG files through libpng's simplified API, in which one
 * png_image struct carries the size, the format and any error text. Failures come back as false
 * with a readable reason, and png_image_free() is called on each failure path after libpng has
 * been used.
 */
#include "engine/render/image.h"

#include <png.h>

namespace pp {

namespace {

// The largest picture read back: well above any window, well below what would exhaust memory.
constexpr png_uint_32 k_max_side = 16384;

std::string png_reason(const png_image& image) {
    return image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
}

}  // namespace

bool write_png(const std::filesystem::path& path, const RgbaImage& image, std::string* error) {
    // libpng gets a bare pointer and no length, so a short buffer would be read past its end. A 2
    // by 2 picture needs 16 bytes.
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height) * 4) {
        if (error) {
            *error = "empty picture";
        }
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples as they are; the second, the row stride, means tightly packed
    // rows from the top.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        if (error) {
            *error = "cannot write " + path.string() + ": " + png_reason(png);
        }
        png_image_free(&png);
        return false;
    }
    return true;
}

bool read_png(const std::filesystem::path& path, RgbaImage& image, std::string& error) {
    // Cleared first, so a failed read never leaves the caller's old picture in place.
    image = RgbaImage{};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // This step reads only the header, which lets the size be checked before memory is reserved
    // for the pixels.
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = "cannot read " + path.string() + ": " + png_reason(png);
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > k_max_side || png.height > k_max_side) {
        error = path.string() + " is larger than " + std::to_string(k_max_side) + " pixels a side";
        png_image_free(&png);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts grey, palette
    // or 16-bit files while decoding.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        error = path.string() + " has damaged picture data: " + png_reason(png);
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels = std::move(pixels);
    return true;
}

RgbaImage read_png(const std::filesystem::path& path) {
    RgbaImage image;
    std::string error;
    return read_png(path, image, error) ? image : RgbaImage{};
}

}  // namespace pp
