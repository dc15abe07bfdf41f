/*
 * Opens a hidden SDL window with a GL context and tears both down again. A failing step undoes the
 * earlier ones and leaves gl untouched, because its fields are filled only at the end. Each
 * successful open holds one reference on SDL's video subsystem, which closing releases.
 */
#include "platform/headless_gl.h"

#include <SDL2/SDL.h>

#include "platform/gl_profile.h"

#include <cstdlib>

namespace platform {

bool openHeadlessGl(HeadlessGl& gl, int width, int height, std::string& error, GlProfile profile) {
    // Must run before the video subsystem starts, which is when SDL picks its driver. A display or
    // a driver already named in the environment wins.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    setGlContextAttributes(profile, false);
    SDL_Window* window = SDL_CreateWindow("halvex3", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("cannot create a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create a GL context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    gl.window = window;
    gl.context = context;
    gl.width = width;
    gl.height = height;
    gl.profile = profile;
    return true;
}

void closeHeadlessGl(HeadlessGl& gl) {
    if (gl.context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl.context));
    if (gl.window) SDL_DestroyWindow(static_cast<SDL_Window*>(gl.window));
    // A gl that is already closed has null handles, so closing twice does not release the
    // subsystem twice.
    if (gl.window || gl.context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gl = HeadlessGl{};
}

}  // namespace platform
