/*
 * Looks up OpenGL functions through SDL and uses them to make and delete framebuffer targets.
 * Three tables of function pointers, for framebuffers, buffers and shaders, are filled by one
 * macro; every pointer starts at a resolver that knows the variable and the GL name, so no context
 * is needed until a pointer is first called. createFramebufferTarget() and
 * deleteFramebufferTarget() go through the first table, and the former calls the latter to clean
 * up when a step fails.
 */
#include "platform/gl_entry_points.h"

#include <SDL2/SDL.h>

namespace platform {

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform

// The name array sits in an unnamed namespace inside whichever namespace uses the macro, so the
// same function could stand in two tables without a clash.
#define HALVEX_LAZY_ENTRY(Type, variable, glName)                                   \
    namespace {                                                                      \
    constexpr char variable##Name[] = glName;                                        \
    }                                                                                \
    Type variable = &platform::LazyEntry<Type>::resolve<&variable, variable##Name>;

namespace fbo {

HALVEX_LAZY_ENTRY(PFNGLGENFRAMEBUFFERSPROC, genFramebuffers, "glGenFramebuffers")
HALVEX_LAZY_ENTRY(PFNGLDELETEFRAMEBUFFERSPROC, deleteFramebuffers, "glDeleteFramebuffers")
HALVEX_LAZY_ENTRY(PFNGLBINDFRAMEBUFFERPROC, bindFramebuffer, "glBindFramebuffer")
HALVEX_LAZY_ENTRY(PFNGLCHECKFRAMEBUFFERSTATUSPROC, checkFramebufferStatus, "glCheckFramebufferStatus")
HALVEX_LAZY_ENTRY(PFNGLGENRENDERBUFFERSPROC, genRenderbuffers, "glGenRenderbuffers")
HALVEX_LAZY_ENTRY(PFNGLDELETERENDERBUFFERSPROC, deleteRenderbuffers, "glDeleteRenderbuffers")
HALVEX_LAZY_ENTRY(PFNGLBINDRENDERBUFFERPROC, bindRenderbuffer, "glBindRenderbuffer")
HALVEX_LAZY_ENTRY(PFNGLRENDERBUFFERSTORAGEPROC, renderbufferStorage, "glRenderbufferStorage")
HALVEX_LAZY_ENTRY(PFNGLFRAMEBUFFERRENDERBUFFERPROC, framebufferRenderbuffer, "glFramebufferRenderbuffer")
HALVEX_LAZY_ENTRY(PFNGLBLITFRAMEBUFFERPROC, blitFramebuffer, "glBlitFramebuffer")

}  // namespace fbo

namespace pbo {

// These are separate variables from the ones of the same name in gl3 and are resolved on their
// own. Mapping here goes through glMapBuffer, which core OpenGL ES 3.0 lacks, while gl3 uses
// glMapBufferRange.
HALVEX_LAZY_ENTRY(PFNGLGENBUFFERSPROC, genBuffers, "glGenBuffers")
HALVEX_LAZY_ENTRY(PFNGLDELETEBUFFERSPROC, deleteBuffers, "glDeleteBuffers")
HALVEX_LAZY_ENTRY(PFNGLBINDBUFFERPROC, bindBuffer, "glBindBuffer")
HALVEX_LAZY_ENTRY(PFNGLBUFFERDATAPROC, bufferData, "glBufferData")
HALVEX_LAZY_ENTRY(PFNGLMAPBUFFERPROC, mapBuffer, "glMapBuffer")
HALVEX_LAZY_ENTRY(PFNGLUNMAPBUFFERPROC, unmapBuffer, "glUnmapBuffer")

}  // namespace pbo

namespace glsl {

HALVEX_LAZY_ENTRY(PFNGLCREATESHADERPROC, createShader, "glCreateShader")
HALVEX_LAZY_ENTRY(PFNGLSHADERSOURCEPROC, shaderSource, "glShaderSource")
HALVEX_LAZY_ENTRY(PFNGLCOMPILESHADERPROC, compileShader, "glCompileShader")
HALVEX_LAZY_ENTRY(PFNGLGETSHADERIVPROC, getShaderiv, "glGetShaderiv")
HALVEX_LAZY_ENTRY(PFNGLDELETESHADERPROC, deleteShader, "glDeleteShader")
HALVEX_LAZY_ENTRY(PFNGLCREATEPROGRAMPROC, createProgram, "glCreateProgram")
HALVEX_LAZY_ENTRY(PFNGLATTACHSHADERPROC, attachShader, "glAttachShader")
HALVEX_LAZY_ENTRY(PFNGLLINKPROGRAMPROC, linkProgram, "glLinkProgram")
HALVEX_LAZY_ENTRY(PFNGLGETPROGRAMIVPROC, getProgramiv, "glGetProgramiv")
HALVEX_LAZY_ENTRY(PFNGLDELETEPROGRAMPROC, deleteProgram, "glDeleteProgram")
HALVEX_LAZY_ENTRY(PFNGLUSEPROGRAMPROC, useProgram, "glUseProgram")
HALVEX_LAZY_ENTRY(PFNGLGETUNIFORMLOCATIONPROC, getUniformLocation, "glGetUniformLocation")
HALVEX_LAZY_ENTRY(PFNGLUNIFORM1IPROC, uniform1i, "glUniform1i")
HALVEX_LAZY_ENTRY(PFNGLUNIFORM2FPROC, uniform2f, "glUniform2f")
HALVEX_LAZY_ENTRY(PFNGLACTIVETEXTUREPROC, activeTexture, "glActiveTexture")

}  // namespace glsl

#undef HALVEX_LAZY_ENTRY

namespace platform {

bool createFramebufferTarget(FramebufferTarget& target, int width, int height) {
    // Names held from before are overwritten and not deleted, so pass an empty target or delete it
    // first. The zeros also let the check below tell which names were really made.
    target = FramebufferTarget{};
    fbo::genRenderbuffers(1, &target.colorBuffer);
    fbo::genRenderbuffers(1, &target.depthStencilBuffer);
    fbo::genFramebuffers(1, &target.framebuffer);
    if (!target.colorBuffer || !target.depthStencilBuffer || !target.framebuffer) {
        deleteFramebufferTarget(target);
        return false;
    }
    fbo::bindRenderbuffer(GL_RENDERBUFFER, target.colorBuffer);
    fbo::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    fbo::bindRenderbuffer(GL_RENDERBUFFER, target.depthStencilBuffer);
    fbo::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    fbo::bindRenderbuffer(GL_RENDERBUFFER, 0);

    fbo::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    fbo::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colorBuffer);
    fbo::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthStencilBuffer);
    // Depth and stencil share one packed renderbuffer, so the same name is attached twice.
    fbo::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depthStencilBuffer);
    if (fbo::checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        deleteFramebufferTarget(target);
        return false;
    }
#ifndef __EMSCRIPTEN__
    // A new framebuffer object draws into its first colour attachment already; said here
    // for drivers that predate that rule. WebGL 2 (OpenGL ES 3.0) has no glDrawBuffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
#endif
    // The read buffer choice belongs to the bound framebuffer object, so this must come after the
    // bind above.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Set only now, so a failed target keeps size 0 by 0.
    target.width = width;
    target.height = height;
    return true;
}

void deleteFramebufferTarget(FramebufferTarget& target) {
    if (target.framebuffer) {
        // Framebuffer 0 gets bound even if another one was bound before. The renderbuffers go
        // after the framebuffer, when it no longer holds on to them.
        fbo::bindFramebuffer(GL_FRAMEBUFFER, 0);
        fbo::deleteFramebuffers(1, &target.framebuffer);
    }
    if (target.colorBuffer) fbo::deleteRenderbuffers(1, &target.colorBuffer);
    if (target.depthStencilBuffer) fbo::deleteRenderbuffers(1, &target.depthStencilBuffer);
    // Zeroed names make a second delete do nothing.
    target = FramebufferTarget{};
}

}  // namespace platform
