/*
 * Compiles a vertex and a fragment shader from source pieces and links them into one GL program. A
 * failure is logged under the caller's `who` and comes back as 0, with the GL objects made on the
 * way deleted. A program that links belongs to the caller, who has to delete it.
 */
#include "engine/render/gl/gl_program.h"

#include <vector>

#include "engine/core/log.h"

namespace pp {

namespace {

GLuint compile(GLenum type, std::initializer_list<const char*> parts, const std::string& who, Log& log) {
    const std::vector<const char*> sources(parts);
    const GLuint s = glCreateShader(type);
    glShaderSource(s, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof(info) - 1, nullptr, info);
        log.error(who + ": a shader did not compile: " + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint link_program(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment,
                    const std::string& who, Log& log) {
    // Both shaders are compiled before either result is checked, so one run logs the errors of
    // both.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, who, log);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, who, log);
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        if (fs) {
            glDeleteShader(fs);
        }
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The program still has the shaders attached, so GL only marks them here and frees them with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(p, sizeof(info) - 1, nullptr, info);
        log.error(who + ": a shader program did not link: " + info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace pp
