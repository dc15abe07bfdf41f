#pragma once
// Which backend draws the show: the fixed-function one on a compatibility context, the shader
// one on an OpenGL 3.3 core or OpenGL ES 3.0 context. The choice follows the kind of context
// the process makes (platform::glProfile()).

#include "platform/gl_profile.h"

namespace draw {

// With the window's new context current: makes the backend for that kind of context and draws
// with it from now on.
void useBackendFor(platform::GlProfile profile);
// With the same context still current, before it is deleted: releases what the backend made
// on it and goes back to the fixed-function backend.
void releaseBackend();

}  // namespace draw
