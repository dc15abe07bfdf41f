#pragma once
// The off-screen render target with its own GL context, which shares textures and display
// lists with the window's context: 1024x1024 at the design size, larger when the picture
// is drawn larger (it holds the main-scene picture). On Linux it is a second GL context made
// current on the show window, drawing into its own framebuffer object.

#include "render/render_context.h"

inline constexpr int kPbufferSize = 1024;

struct Pbuffer {
    void* context = nullptr;        // the buffer's GL context (platform handle)
    GLuint framebuffer = 0;         // its FBO, bound whenever the context is current
    GLuint colorBuffer = 0;
    GLuint depthStencilBuffer = 0;
    int width = 0;                  // of the FBO
    int height = 0;
    void* windowSurface = nullptr;  // the window both contexts are made current on
    void* windowContext = nullptr;  // the context that was current at creation (the window's)
};

// The one pbuffer of the process.
Pbuffer& pbuffer();

// Creates the buffer with the window's context current; ends the program with a message
// when the off-screen target cannot be made. Leaves the window context current, with the
// neutral pixel-copy state (depth test off among others) and the projection multiplied by
// gluPerspective(65, 4/3, 0.001, 157).
void createPbuffer(Pbuffer& target);

// The size the buffer needs at the current render scale: 1024 a side, or the picture's
// width and height when they are larger.
void pbufferSizeFor(int& width, int& height);

// Makes the buffer's FBO large enough for the current render scale (it never shrinks), with
// the window's context current before and after. False when the driver cannot make it; the
// old FBO is kept then.
bool growPbuffer(Pbuffer& target);

// Makes the buffer's context current with a size x size viewport and the scene projection.
void usePbuffer(RenderContext& ctx, Pbuffer& target, int size);

// Makes the window's context current again and loads the scene projection.
void useWindow(RenderContext& ctx, Pbuffer& target);

// Clears (glClear with mask) only the size x size corner that a pass of that size draws into
// and reads back. The rest of the buffer is never read by that pass, and a software renderer
// otherwise pays for every one of its 1024x1024 pixels. Leaves the scissor test off.
void clearPbufferSquare(int size, GLbitfield mask);

// gluPerspective(75 + fovOffset, 1.0, zNear, zFar) on the projection matrix, then an
// identity modelview.
void loadSceneProjection(const RenderContext& ctx);

// Deletes the buffer's framebuffer and context and leaves the window's context current;
// safe on a buffer that was never created. The show itself only calls it at teardown.
void releasePbuffer(Pbuffer& target);
