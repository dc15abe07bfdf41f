#pragma once
// Framebuffer-object entry points, bound lazily. Each is a function-pointer variable that
// starts out pointing at a resolver: the first call fetches the driver's address through the
// platform's GL loader, stores it in the variable and forwards the call. When the driver does
// not provide the function the resolver returns 0 (or nothing) and the variable keeps
// pointing at the resolver, so the next call tries again.

#include <GL/gl.h>
#include <GL/glext.h>

#include <type_traits>

#include "platform/framebuffer_target.h"

namespace platform {

// The address of a GL function of the current context's driver, or null.
void* glProcAddress(const char* name);

template <typename Function>
struct LazyEntry;

template <typename Result, typename... Args>
struct LazyEntry<Result (*)(Args...)> {
    using Pointer = Result (*)(Args...);

    template <Pointer* variable, const char* name>
    static Result resolve(Args... args) {
        auto resolved = reinterpret_cast<Pointer>(glProcAddress(name));
        if (!resolved) {
            if constexpr (std::is_void_v<Result>) {
                return;
            } else {
                return Result{};
            }
        }
        *variable = resolved;
        return resolved(args...);
    }
};

}  // namespace platform

namespace fbo {

extern PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
extern PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
extern PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
extern PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
extern PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
extern PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;

}  // namespace fbo

// Buffer-object entry points (GL 1.5) for reads into pixel buffer objects (GL 2.1, or
// ARB_pixel_buffer_object).
namespace pbo {

extern PFNGLGENBUFFERSPROC genBuffers;
extern PFNGLDELETEBUFFERSPROC deleteBuffers;
extern PFNGLBINDBUFFERPROC bindBuffer;
extern PFNGLBUFFERDATAPROC bufferData;
extern PFNGLMAPBUFFERPROC mapBuffer;
extern PFNGLUNMAPBUFFERPROC unmapBuffer;

}  // namespace pbo

// Shader entry points (GL 2.0), for the few passes of our own that fixed function cannot do.
namespace glsl {

extern PFNGLCREATESHADERPROC createShader;
extern PFNGLSHADERSOURCEPROC shaderSource;
extern PFNGLCOMPILESHADERPROC compileShader;
extern PFNGLGETSHADERIVPROC getShaderiv;
extern PFNGLDELETESHADERPROC deleteShader;
extern PFNGLCREATEPROGRAMPROC createProgram;
extern PFNGLATTACHSHADERPROC attachShader;
extern PFNGLLINKPROGRAMPROC linkProgram;
extern PFNGLGETPROGRAMIVPROC getProgramiv;
extern PFNGLDELETEPROGRAMPROC deleteProgram;
extern PFNGLUSEPROGRAMPROC useProgram;
extern PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
extern PFNGLUNIFORM1IPROC uniform1i;
extern PFNGLUNIFORM2FPROC uniform2f;
// OpenGL 1.3: Windows' opengl32 exports only OpenGL 1.1 functions.
extern PFNGLACTIVETEXTUREPROC activeTexture;

}  // namespace glsl
