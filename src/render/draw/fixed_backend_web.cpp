// A web page's only GL is WebGL 2 (OpenGL ES 3.0), which has none of the OpenGL 1.x calls
// the fixed-function backend is made of: the page draws with the shader backend alone, chosen
// as soon as the canvas's context exists. Drawing before that or after it is released is a
// fault of the program, said plainly rather than drawn wrong.

#include <cstdio>
#include <cstdlib>

#include "render/draw/draw.h"

namespace draw {

DrawBackend& fixedBackend() {
    std::fputs("halvex3: drawing with no WebGL 2 context in use (a web page has no OpenGL 1.x)\n", stderr);
    std::abort();
}

}  // namespace draw
