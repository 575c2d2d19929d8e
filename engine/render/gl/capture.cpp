#include "engine/render/gl/gl_api.h"

#include <algorithm>

#include "engine/render/gl/gl_renderer.h"
#include "engine/render/image.h"

namespace pp {

RgbaImage capture_framebuffer(int width, int height) {
    RgbaImage img;
    if (!gl_context_current() || width <= 0 || height <= 0) {
        return img;
    }
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL rows start at the bottom; pictures start at the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(
            img.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
            img.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
            img.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
    }
    // The picture is opaque whatever alpha the blending left behind.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
        img.pixels[i] = 255;
    }
    return img;
}

}  // namespace pp
