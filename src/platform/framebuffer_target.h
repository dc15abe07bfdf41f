#pragma once
// The framebuffer objects the show draws into (the screen picture, a capture's frame), as
// plain names and sizes, so code that only passes them on needs no GL header. They are made
// and deleted with GL's entry points (gl_entry_points.cpp).

namespace platform {

// A framebuffer object with an RGBA8 colour and a depth24/stencil8 renderbuffer.
struct FramebufferTarget {
    unsigned int framebuffer = 0;  // GL names (GLuint)
    unsigned int colorBuffer = 0;
    unsigned int depthStencilBuffer = 0;
    int width = 0;
    int height = 0;
};

// Creates the target on the current context and leaves it bound for drawing and reading.
// Returns false (with nothing left behind) when the driver cannot make it complete.
bool createFramebufferTarget(FramebufferTarget& target, int width, int height);
// Deletes what exists of the target on the current context; safe on an empty target.
void deleteFramebufferTarget(FramebufferTarget& target);

}  // namespace platform
