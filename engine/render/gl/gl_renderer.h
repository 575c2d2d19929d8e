#pragma once

#include <memory>

#include "engine/render/render_system.h"

namespace pp {

class Log;

// True when the calling thread has an OpenGL context (the window's, or a test's).
bool gl_context_current();

// The OpenGL 3.3 core renderer over the current context; null (with a logged reason) when
// there is no context or the shaders do not build.
std::unique_ptr<RenderBackend> make_gl_backend(Log& log);

}  // namespace pp
