/*
 * Defines the function pointers through which shader drawing calls OpenGL, one variable for each
 * function. Each variable starts out pointing not at the driver but at a resolver made for it
 * alone, which knows the variable and the GL name, so nothing is looked up while the program's
 * globals are being set up. Callers use a pointer like the function itself, as in
 * gl3::clear(mask). Because the lookup waits for the first call, that call needs a current
 * context. One query after the table asks the loader directly.
 */
#include "platform/gl3_entry_points.h"

// The resolver takes the variable's address and the name as template arguments, so it keeps the
// plain signature of Type and needs no extra parameter to know which entry it serves. A string
// literal cannot be such an argument, hence the named array with static storage; the unnamed
// namespace keeps it local to this file. For clear the macro makes clearName, holding "glClear",
// and sets clear to resolve<&clear, clearName>. The variable may appear in its own initialiser
// because only its address is used.
#define HALVEX_GL3_ENTRY(Type, variable, glName)                                    \
    namespace {                                                                      \
    constexpr char variable##Name[] = glName;                                        \
    }                                                                                \
    Type variable = &platform::LazyEntry<Type>::resolve<&variable, variable##Name>;

namespace gl3 {

// decltype only reads the type of the header's prototype and makes no reference to the function,
// so these lines need nothing linked from a GL library. It also carries the calling convention
// over to the pointer. Entries with a PFN type use the GL header's ready-made pointer types
// instead. A new entry needs a line here and an extern of the same type in gl3_entry_points.h. The
// string is what gets looked up, and the compiler cannot check it against the variable's name: a
// misspelt one shows only at run time.
HALVEX_GL3_ENTRY(decltype(&::glClear), clear, "glClear")
HALVEX_GL3_ENTRY(decltype(&::glClearColor), clearColor, "glClearColor")
HALVEX_GL3_ENTRY(decltype(&::glClearDepth), clearDepth, "glClearDepth")
HALVEX_GL3_ENTRY(PFNGLCLEARDEPTHFPROC, clearDepthf, "glClearDepthf")
HALVEX_GL3_ENTRY(decltype(&::glClearStencil), clearStencil, "glClearStencil")
HALVEX_GL3_ENTRY(decltype(&::glViewport), viewport, "glViewport")
HALVEX_GL3_ENTRY(decltype(&::glScissor), scissor, "glScissor")
HALVEX_GL3_ENTRY(decltype(&::glEnable), enable, "glEnable")
HALVEX_GL3_ENTRY(decltype(&::glDisable), disable, "glDisable")
HALVEX_GL3_ENTRY(decltype(&::glBlendFunc), blendFunc, "glBlendFunc")
HALVEX_GL3_ENTRY(decltype(&::glDepthFunc), depthFunc, "glDepthFunc")
HALVEX_GL3_ENTRY(decltype(&::glDepthMask), depthMask, "glDepthMask")
HALVEX_GL3_ENTRY(decltype(&::glColorMask), colorMask, "glColorMask")
HALVEX_GL3_ENTRY(decltype(&::glCullFace), cullFace, "glCullFace")
HALVEX_GL3_ENTRY(decltype(&::glFrontFace), frontFace, "glFrontFace")
HALVEX_GL3_ENTRY(decltype(&::glPolygonOffset), polygonOffset, "glPolygonOffset")
HALVEX_GL3_ENTRY(decltype(&::glStencilFunc), stencilFunc, "glStencilFunc")
HALVEX_GL3_ENTRY(decltype(&::glStencilOp), stencilOp, "glStencilOp")
HALVEX_GL3_ENTRY(decltype(&::glStencilMask), stencilMask, "glStencilMask")
HALVEX_GL3_ENTRY(decltype(&::glLineWidth), lineWidth, "glLineWidth")
HALVEX_GL3_ENTRY(decltype(&::glGenTextures), genTextures, "glGenTextures")
HALVEX_GL3_ENTRY(decltype(&::glDeleteTextures), deleteTextures, "glDeleteTextures")
HALVEX_GL3_ENTRY(decltype(&::glBindTexture), bindTexture, "glBindTexture")
HALVEX_GL3_ENTRY(decltype(&::glTexImage2D), texImage2D, "glTexImage2D")
HALVEX_GL3_ENTRY(decltype(&::glTexSubImage2D), texSubImage2D, "glTexSubImage2D")
HALVEX_GL3_ENTRY(decltype(&::glTexParameteri), texParameteri, "glTexParameteri")
HALVEX_GL3_ENTRY(decltype(&::glTexParameterf), texParameterf, "glTexParameterf")
HALVEX_GL3_ENTRY(decltype(&::glCopyTexSubImage2D), copyTexSubImage2D, "glCopyTexSubImage2D")
HALVEX_GL3_ENTRY(decltype(&::glReadPixels), readPixels, "glReadPixels")
HALVEX_GL3_ENTRY(decltype(&::glPixelStorei), pixelStorei, "glPixelStorei")
HALVEX_GL3_ENTRY(decltype(&::glGetIntegerv), getIntegerv, "glGetIntegerv")
HALVEX_GL3_ENTRY(decltype(&::glGetFloatv), getFloatv, "glGetFloatv")
HALVEX_GL3_ENTRY(decltype(&::glGetString), getString, "glGetString")
HALVEX_GL3_ENTRY(decltype(&::glGetError), getError, "glGetError")
HALVEX_GL3_ENTRY(decltype(&::glFlush), flush, "glFlush")
HALVEX_GL3_ENTRY(decltype(&::glFinish), finish, "glFinish")
HALVEX_GL3_ENTRY(decltype(&::glReadBuffer), readBuffer, "glReadBuffer")
HALVEX_GL3_ENTRY(decltype(&::glDrawArrays), drawArrays, "glDrawArrays")
HALVEX_GL3_ENTRY(PFNGLDRAWBUFFERSPROC, drawBuffers, "glDrawBuffers")
HALVEX_GL3_ENTRY(PFNGLGENBUFFERSPROC, genBuffers, "glGenBuffers")
HALVEX_GL3_ENTRY(PFNGLDELETEBUFFERSPROC, deleteBuffers, "glDeleteBuffers")
HALVEX_GL3_ENTRY(PFNGLBINDBUFFERPROC, bindBuffer, "glBindBuffer")
HALVEX_GL3_ENTRY(PFNGLBUFFERDATAPROC, bufferData, "glBufferData")
HALVEX_GL3_ENTRY(PFNGLBUFFERSUBDATAPROC, bufferSubData, "glBufferSubData")
HALVEX_GL3_ENTRY(PFNGLMAPBUFFERRANGEPROC, mapBufferRange, "glMapBufferRange")
HALVEX_GL3_ENTRY(PFNGLUNMAPBUFFERPROC, unmapBuffer, "glUnmapBuffer")
HALVEX_GL3_ENTRY(PFNGLGENVERTEXARRAYSPROC, genVertexArrays, "glGenVertexArrays")
HALVEX_GL3_ENTRY(PFNGLDELETEVERTEXARRAYSPROC, deleteVertexArrays, "glDeleteVertexArrays")
HALVEX_GL3_ENTRY(PFNGLBINDVERTEXARRAYPROC, bindVertexArray, "glBindVertexArray")
HALVEX_GL3_ENTRY(PFNGLVERTEXATTRIBPOINTERPROC, vertexAttribPointer, "glVertexAttribPointer")
HALVEX_GL3_ENTRY(PFNGLENABLEVERTEXATTRIBARRAYPROC, enableVertexAttribArray, "glEnableVertexAttribArray")
HALVEX_GL3_ENTRY(PFNGLDISABLEVERTEXATTRIBARRAYPROC, disableVertexAttribArray, "glDisableVertexAttribArray")
HALVEX_GL3_ENTRY(PFNGLVERTEXATTRIB4FPROC, vertexAttrib4f, "glVertexAttrib4f")
HALVEX_GL3_ENTRY(PFNGLCREATESHADERPROC, createShader, "glCreateShader")
HALVEX_GL3_ENTRY(PFNGLSHADERSOURCEPROC, shaderSource, "glShaderSource")
HALVEX_GL3_ENTRY(PFNGLCOMPILESHADERPROC, compileShader, "glCompileShader")
HALVEX_GL3_ENTRY(PFNGLGETSHADERIVPROC, getShaderiv, "glGetShaderiv")
HALVEX_GL3_ENTRY(PFNGLGETSHADERINFOLOGPROC, getShaderInfoLog, "glGetShaderInfoLog")
HALVEX_GL3_ENTRY(PFNGLDELETESHADERPROC, deleteShader, "glDeleteShader")
HALVEX_GL3_ENTRY(PFNGLCREATEPROGRAMPROC, createProgram, "glCreateProgram")
HALVEX_GL3_ENTRY(PFNGLATTACHSHADERPROC, attachShader, "glAttachShader")
HALVEX_GL3_ENTRY(PFNGLBINDATTRIBLOCATIONPROC, bindAttribLocation, "glBindAttribLocation")
HALVEX_GL3_ENTRY(PFNGLLINKPROGRAMPROC, linkProgram, "glLinkProgram")
HALVEX_GL3_ENTRY(PFNGLGETPROGRAMIVPROC, getProgramiv, "glGetProgramiv")
HALVEX_GL3_ENTRY(PFNGLGETPROGRAMINFOLOGPROC, getProgramInfoLog, "glGetProgramInfoLog")
HALVEX_GL3_ENTRY(PFNGLDELETEPROGRAMPROC, deleteProgram, "glDeleteProgram")
HALVEX_GL3_ENTRY(PFNGLUSEPROGRAMPROC, useProgram, "glUseProgram")
HALVEX_GL3_ENTRY(PFNGLGETUNIFORMLOCATIONPROC, getUniformLocation, "glGetUniformLocation")
HALVEX_GL3_ENTRY(PFNGLUNIFORM1IPROC, uniform1i, "glUniform1i")
HALVEX_GL3_ENTRY(PFNGLUNIFORM1FPROC, uniform1f, "glUniform1f")
HALVEX_GL3_ENTRY(PFNGLUNIFORM2FPROC, uniform2f, "glUniform2f")
HALVEX_GL3_ENTRY(PFNGLUNIFORM3FPROC, uniform3f, "glUniform3f")
HALVEX_GL3_ENTRY(PFNGLUNIFORM4FPROC, uniform4f, "glUniform4f")
HALVEX_GL3_ENTRY(PFNGLUNIFORM4FVPROC, uniform4fv, "glUniform4fv")
HALVEX_GL3_ENTRY(PFNGLUNIFORM3FVPROC, uniform3fv, "glUniform3fv")
HALVEX_GL3_ENTRY(PFNGLUNIFORMMATRIX4FVPROC, uniformMatrix4fv, "glUniformMatrix4fv")
HALVEX_GL3_ENTRY(PFNGLUNIFORMMATRIX3FVPROC, uniformMatrix3fv, "glUniformMatrix3fv")
HALVEX_GL3_ENTRY(PFNGLACTIVETEXTUREPROC, activeTexture, "glActiveTexture")
HALVEX_GL3_ENTRY(PFNGLBINDFRAMEBUFFERPROC, bindFramebuffer, "glBindFramebuffer")

}  // namespace gl3

#undef HALVEX_GL3_ENTRY

namespace gl3 {

// Asks the loader on each desktop call and keeps no result, so call it with the GL library loaded.
// It tests the address and not the pointer mapBufferRange, which starts out at its resolver and so
// is not null before its first use even where the function does not exist.
bool mapsBuffersForReading() {
#ifdef __EMSCRIPTEN__
    // WebGL 2 maps no buffer into memory (it copies with getBufferSubData instead).
    return false;
#else
    return platform::glProcAddress("glMapBufferRange") != nullptr;
#endif
}

}  // namespace gl3
