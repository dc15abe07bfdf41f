#pragma once
// The drawing layer on OpenGL 1.x: every word is the GL (or GLU) call it is named after, so
// the picture is exactly what the fixed-function pipeline of the driver draws. The
// off-screen target is a second GL context that shares objects with the window's, made
// current on the same window, drawing into its own framebuffer object.

#include "render/draw/draw_backend.h"

namespace draw {

class FixedBackend;

}  // namespace draw
