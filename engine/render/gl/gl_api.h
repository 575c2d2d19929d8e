#pragma once

// The one place that picks the GL headers: desktop OpenGL 3.3 core through libepoxy, or
// OpenGL ES 3.0 (WebGL 2 in a browser). Include this instead of either, and before anything
// else that declares GL.
#if defined(PP_WEB) || defined(__EMSCRIPTEN__)
#define PP_GLES 1
#include <GLES3/gl3.h>
#else
#define PP_GLES 0
#include <epoxy/gl.h>
#endif

namespace pp {

// The first line of every shader, and the precision a GLSL ES shader must state: full
// precision everywhere, as the desktop has, so both draw the same.
inline constexpr const char* k_glsl_prelude =
#if PP_GLES
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
    "#version 330 core\n";
#endif

}  // namespace pp
