#pragma once
// The OpenGL entry points the shader drawing calls, every one bound lazily through the
// platform's GL loader (as the framebuffer entry points are), GL 1.x functions included: an
// OpenGL ES context has no compatibility library to link against, and Windows' opengl32
// exports only OpenGL 1.1. Each works on OpenGL 3.3 core and OpenGL ES 3.0 alike, except
// clearDepth (desktop) and clearDepthf (ES), of which the caller picks one.

#include "platform/gl_entry_points.h"

namespace gl3 {

extern decltype(&::glClear) clear;
extern decltype(&::glClearColor) clearColor;
extern decltype(&::glClearDepth) clearDepth;
extern PFNGLCLEARDEPTHFPROC clearDepthf;
extern decltype(&::glClearStencil) clearStencil;
extern decltype(&::glViewport) viewport;
extern decltype(&::glScissor) scissor;
extern decltype(&::glEnable) enable;
extern decltype(&::glDisable) disable;
extern decltype(&::glBlendFunc) blendFunc;
extern decltype(&::glDepthFunc) depthFunc;
extern decltype(&::glDepthMask) depthMask;
extern decltype(&::glColorMask) colorMask;
extern decltype(&::glCullFace) cullFace;
extern decltype(&::glFrontFace) frontFace;
extern decltype(&::glPolygonOffset) polygonOffset;
extern decltype(&::glStencilFunc) stencilFunc;
extern decltype(&::glStencilOp) stencilOp;
extern decltype(&::glStencilMask) stencilMask;
extern decltype(&::glLineWidth) lineWidth;
extern decltype(&::glGenTextures) genTextures;
extern decltype(&::glDeleteTextures) deleteTextures;
extern decltype(&::glBindTexture) bindTexture;
extern decltype(&::glTexImage2D) texImage2D;
extern decltype(&::glTexSubImage2D) texSubImage2D;
extern decltype(&::glTexParameteri) texParameteri;
extern decltype(&::glTexParameterf) texParameterf;
extern decltype(&::glCopyTexSubImage2D) copyTexSubImage2D;
extern decltype(&::glReadPixels) readPixels;
extern decltype(&::glPixelStorei) pixelStorei;
extern decltype(&::glGetIntegerv) getIntegerv;
extern decltype(&::glGetFloatv) getFloatv;
extern decltype(&::glGetString) getString;
extern decltype(&::glGetError) getError;
extern decltype(&::glFlush) flush;
extern decltype(&::glFinish) finish;
extern decltype(&::glReadBuffer) readBuffer;
extern decltype(&::glDrawArrays) drawArrays;
extern PFNGLDRAWBUFFERSPROC drawBuffers;
extern PFNGLGENBUFFERSPROC genBuffers;
extern PFNGLDELETEBUFFERSPROC deleteBuffers;
extern PFNGLBINDBUFFERPROC bindBuffer;
extern PFNGLBUFFERDATAPROC bufferData;
extern PFNGLBUFFERSUBDATAPROC bufferSubData;
extern PFNGLMAPBUFFERRANGEPROC mapBufferRange;
extern PFNGLUNMAPBUFFERPROC unmapBuffer;
extern PFNGLGENVERTEXARRAYSPROC genVertexArrays;
extern PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays;
extern PFNGLBINDVERTEXARRAYPROC bindVertexArray;
extern PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray;
extern PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray;
extern PFNGLVERTEXATTRIB4FPROC vertexAttrib4f;
extern PFNGLCREATESHADERPROC createShader;
extern PFNGLSHADERSOURCEPROC shaderSource;
extern PFNGLCOMPILESHADERPROC compileShader;
extern PFNGLGETSHADERIVPROC getShaderiv;
extern PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
extern PFNGLDELETESHADERPROC deleteShader;
extern PFNGLCREATEPROGRAMPROC createProgram;
extern PFNGLATTACHSHADERPROC attachShader;
extern PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation;
extern PFNGLLINKPROGRAMPROC linkProgram;
extern PFNGLGETPROGRAMIVPROC getProgramiv;
extern PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
extern PFNGLDELETEPROGRAMPROC deleteProgram;
extern PFNGLUSEPROGRAMPROC useProgram;
extern PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
extern PFNGLUNIFORM1IPROC uniform1i;
extern PFNGLUNIFORM1FPROC uniform1f;
extern PFNGLUNIFORM2FPROC uniform2f;
extern PFNGLUNIFORM3FPROC uniform3f;
extern PFNGLUNIFORM4FPROC uniform4f;
extern PFNGLUNIFORM4FVPROC uniform4fv;
extern PFNGLUNIFORM3FVPROC uniform3fv;
extern PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv;
extern PFNGLUNIFORMMATRIX3FVPROC uniformMatrix3fv;
extern PFNGLACTIVETEXTUREPROC activeTexture;
extern PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;

// Whether mapBufferRange can map a buffer for reading here (a web page's WebGL 2 cannot).
bool mapsBuffersForReading();

}  // namespace gl3
