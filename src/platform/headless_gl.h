#pragma once
// A hidden window with a compatibility OpenGL context, for tests, tools and benchmarks that
// draw without showing anything. Under SDL_VIDEODRIVER=offscreen it needs no display.

#include <string>

namespace platform {

struct HeadlessGl {
    void* window = nullptr;
    void* context = nullptr;
    int width = 0;
    int height = 0;
};

// Opens the window and makes its context current; on failure returns false with a reason.
bool openHeadlessGl(HeadlessGl& gl, int width, int height, std::string& error);
void closeHeadlessGl(HeadlessGl& gl);

}  // namespace platform
