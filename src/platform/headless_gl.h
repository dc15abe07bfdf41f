#pragma once
// A hidden window with an OpenGL context (compatibility unless asked otherwise), for tests, tools and benchmarks that
// draw without showing anything. Under SDL_VIDEODRIVER=offscreen it needs no display.

#include <string>

#include "platform/gl_profile.h"

namespace platform {

struct HeadlessGl {
    void* window = nullptr;
    void* context = nullptr;
    int width = 0;
    int height = 0;
    GlProfile profile = GlProfile::Compatibility;
};

// Opens the window and makes its context current; on failure returns false with a reason.
bool openHeadlessGl(HeadlessGl& gl, int width, int height, std::string& error,
                    GlProfile profile = GlProfile::Compatibility);
void closeHeadlessGl(HeadlessGl& gl);

}  // namespace platform
