#pragma once
// The off-screen render target with its own drawing state, which shares textures and display
// lists with the window's: 1024x1024 at the design size, larger when the picture is drawn
// larger (it holds the main-scene picture). It is the drawing layer's off-screen target.

#include "render/draw/draw.h"
#include "render/render_context.h"

inline constexpr int kPbufferSize = 1024;

struct Pbuffer {
    draw::OffscreenTarget target;  // its size is the framebuffer's

    bool exists() const { return target.backendData != nullptr; }
};

// The one pbuffer of the process.
Pbuffer& pbuffer();

// Creates the buffer with the window's context current; ends the program with a message
// when the off-screen target cannot be made. Leaves the window context current, with the
// neutral pixel-copy state (depth test off among others) and the projection multiplied by
// draw::perspective(65, 4/3, 0.001, 157).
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

// Clears (draw::clear with mask) only the size x size corner that a pass of that size draws into
// and reads back. The rest of the buffer is never read by that pass, and a software renderer
// otherwise pays for every one of its 1024x1024 pixels. Leaves the scissor test off.
void clearPbufferSquare(int size, draw::ClearMask mask);

// draw::perspective(75 + fovOffset, 1.0, zNear, zFar) on the projection matrix, then an
// identity modelview.
void loadSceneProjection(const RenderContext& ctx);

// Deletes the buffer's framebuffer and context and leaves the window's context current;
// safe on a buffer that was never created. The show itself only calls it at teardown.
void releasePbuffer(Pbuffer& target);
