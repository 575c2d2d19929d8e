#pragma once

#include "engine/render/gl/gl_api.h"

#include <initializer_list>
#include <string>

namespace pp {

class Log;

// A program linked from vertex and fragment shaders given as source parts, or 0 with the
// driver's reason logged as an error that starts with `who`.
GLuint link_program(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment,
                    const std::string& who, Log& log);

}  // namespace pp
