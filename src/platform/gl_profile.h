#pragma once
// Which kind of OpenGL context the process draws with: a compatibility context for the
// fixed-function calls, or an OpenGL 3.3 core / OpenGL ES 3.0 context for the shader drawing.
// Every context the process makes (window, off-screen, headless) is of the chosen kind.

namespace platform {

enum class GlProfile { Compatibility, Core, Es };

// The kind of context made from now on (Compatibility until someone sets another).
GlProfile glProfile();
void setGlProfile(GlProfile profile);

// Sets SDL's context attributes for a context of that kind (version, profile, an 8-bit RGB
// double-buffered surface with depth 24 and stencil 8), sharing objects with the current
// context or not.
void setGlContextAttributes(GlProfile profile, bool shareWithCurrent);

}  // namespace platform
