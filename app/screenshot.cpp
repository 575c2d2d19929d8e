/*
 * Moves pictures between the program's Picture type and the engine's PNG codec, checking the
 * buffer before a write and passing failures back as text.
 */
#include "app/screenshot.h"

#include "engine/core/log.h"
#include "engine/render/image.h"

namespace pp {

bool write_png(const std::string& path, const Picture& pic, std::string& error) {
    // The pixel buffer must match the size exactly, four bytes a pixel: 2 x 3 needs 24. Widening
    // before multiplying avoids int overflow.
    if (pic.width <= 0 || pic.height <= 0 ||
        pic.rgba.size() != static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4) {
        error = "the picture is empty";
        return false;
    }
    // The engine's codec takes its own picture type; the copy is small next to the encoding.
    const RgbaImage image{pic.width, pic.height, pic.rgba};
    if (!write_png(std::filesystem::path(path), image, &error)) {
        error = "cannot write the screenshot " + quote_text(path) + " (" + error + ")";
        return false;
    }
    return true;
}

bool read_png(const std::string& path, Picture& pic, std::string& error) {
    RgbaImage image;
    if (!read_png(std::filesystem::path(path), image, error)) {
        // Clears whatever the caller's picture held, so a failed read cannot pass for an old
        // image.
        pic = Picture{};
        return false;
    }
    pic.width = image.width;
    pic.height = image.height;
    pic.rgba = std::move(image.pixels);
    return true;
}

}  // namespace pp
