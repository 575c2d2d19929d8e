/*
 * Opens a hidden SDL window for its OpenGL context and draws into a framebuffer object built from
 * renderbuffers, so the picture's size does not depend on the window. create() builds everything
 * in order and leaves the context current. bind() must come before drawing whenever another
 * context or framebuffer may have been bound since, and capture() calls it itself. The destructor
 * releases whatever create() got as far as making.
 */
#include "engine/render/gl/gl_api.h"

#include <SDL.h>

#include "engine/render/gl/offscreen.h"

namespace pp {

struct OffscreenGl::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth_stencil = 0;
};

std::unique_ptr<OffscreenGl> OffscreenGl::create(int width, int height, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<OffscreenGl> {
        if (why) {
            *why = reason;
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no display: ") + SDL_GetError());
    }
    // From here on an early return destroys this object, whose destructor undoes the partial setup
    // and balances SDL_InitSubSystem. The failure above returns before it exists, so nothing is
    // quit that never started.
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->m_impl = std::make_unique<Impl>();
    gl->m_width = width;
    gl->m_height = height;
#if PP_GLES
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Impl& m = *gl->m_impl;
    // 64 by 64 is enough at any width and height, as drawing goes to the framebuffer object.
    m.window = SDL_CreateWindow("offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m.window) {
        return fail(std::string("no window: ") + SDL_GetError());
    }
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        return fail(std::string(PP_GLES ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
                    SDL_GetError());
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glGenRenderbuffers(1, &m.color);
    glBindRenderbuffer(GL_RENDERBUFFER, m.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.color);
    glGenRenderbuffers(1, &m.depth_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m.depth_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m.depth_stencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("the offscreen framebuffer is incomplete");
    }
    return gl;
}

OffscreenGl::~OffscreenGl() {
    if (!m_impl) {
        return;
    }
    Impl& m = *m_impl;
    if (m.context) {
        // GL names belong to their context, so it must be current for the deletes; names still 0
        // are ignored.
        SDL_GL_MakeCurrent(m.window, m.context);
        glDeleteFramebuffers(1, &m.fbo);
        glDeleteRenderbuffers(1, &m.color);
        glDeleteRenderbuffers(1, &m.depth_stencil);
        SDL_GL_MakeCurrent(m.window, nullptr);
        SDL_GL_DeleteContext(m.context);
    }
    if (m.window) {
        SDL_DestroyWindow(m.window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGl::bind() {
    SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
    glBindFramebuffer(GL_FRAMEBUFFER, m_impl->fbo);
    // The viewport is context state that starts at the window's size, so it is set here to cover
    // the whole framebuffer.
    glViewport(0, 0, m_width, m_height);
}

void OffscreenGl::finish() {
    // Acts on whichever context is current, without calling bind().
    glFinish();
}

RgbaImage OffscreenGl::capture() {
    bind();
    return capture_framebuffer(m_width, m_height);
}

}  // namespace pp
