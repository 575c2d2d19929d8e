#pragma once

#include <memory>
#include <string>

#include "engine/render/image.h"

namespace pp {

// An OpenGL 3.3 core context on a hidden window, drawing into its own framebuffer of a fixed
// size (colour, depth and stencil). For tests, benchmarks and pictures taken without a window.
// Needs a display (Xvfb will do); create() says why when there is none.
class OffscreenGl {
  public:
    static std::unique_ptr<OffscreenGl> create(int width, int height, std::string* why = nullptr);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Makes the context current and binds the framebuffer for drawing.
    void bind();
    // Waits for the drawing to finish (for timing).
    void finish();
    RgbaImage capture();

  private:
    OffscreenGl() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace pp
