#include "platform/window.h"

#include "platform/gl_profile.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/gl_entry_points.h"

namespace platform {

namespace {

SDL_Window* asWindow(void* window) { return static_cast<SDL_Window*>(window); }

// Virtual-key codes of the keys the show and its study controls look at: Escape, Return,
// Space, Shift, Home, the arrows left and right, comma, period, digits and letters (upper
// case, as virtual keys are).
int virtualKey(SDL_Keycode key) {
    if (key == SDLK_ESCAPE) return kKeyEscape;
    if (key == SDLK_RETURN) return 0x0D;
    if (key == SDLK_SPACE) return kKeySpace;
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) return kKeyShift;
    if (key == SDLK_HOME) return kKeyHome;
    if (key == SDLK_LEFT) return kKeyLeft;
    if (key == SDLK_RIGHT) return kKeyRight;
    if (key == SDLK_COMMA) return kKeyComma;
    if (key == SDLK_PERIOD) return kKeyPeriod;
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int>(key);
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<int>(key - SDLK_a + 'A');
    return -1;
}

void setContextAttributes(bool shareWithCurrent) { setGlContextAttributes(glProfile(), shareWithCurrent); }

}  // namespace

bool displayAvailable() {
#ifdef __EMSCRIPTEN__
    // A page always has its canvas to draw on, in its test mode too.
    return true;
#else
    return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr ||
           SDL_getenv("SDL_VIDEODRIVER") != nullptr;
#endif
}

bool startVideo(bool headlessFallback, std::string& error) {
    if (headlessFallback && !displayAvailable()) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void stopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void* createWindow(const char* title, int width, int height, bool fullscreen, bool hidden, std::string& error) {
    setContextAttributes(false);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the desktop's size from the start: with no window manager to act on the
        // full-screen request, the window would otherwise keep the size asked for while SDL
        // reports the desktop's, and the picture would be fitted to a drawable it is not on.
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            width = desktop.w;
            height = desktop.h;
        }
    }
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
#ifdef __EMSCRIPTEN__
    // In a page the window is the canvas, which the page sizes to fill the browser window:
    // resizable, SDL takes the canvas's size from the page (and follows it) rather than
    // setting it to the size asked here, and with high DPI at the device pixel ratio, so the
    // drawable is the canvas's real pixel size.
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) error = SDL_GetError();
    return window;
}

void showWindow(void* window) {
    if (window) SDL_ShowWindow(asWindow(window));
}

void destroyWindow(void* window) {
    if (window) SDL_DestroyWindow(asWindow(window));
}

void* createWindowContext(void* window, std::string& error) {
    setContextAttributes(false);
    SDL_GLContext context = SDL_GL_CreateContext(asWindow(window));
    if (!context) error = SDL_GetError();
    return context;
}

void* createSharedContext(void* window, std::string& error) {
    setContextAttributes(true);
    SDL_GLContext context = SDL_GL_CreateContext(asWindow(window));
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context) error = SDL_GetError();
    return context;
}

void deleteContext(void* context) {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool makeCurrent(void* window, void* context, std::string& error) {
    if (SDL_GL_MakeCurrent(asWindow(window), static_cast<SDL_GLContext>(context)) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void* currentWindow() { return SDL_GL_GetCurrentWindow(); }

void* currentContext() { return SDL_GL_GetCurrentContext(); }

PresentRect fitPicture(int pictureWidth, int pictureHeight, int drawableWidth, int drawableHeight) {
    PresentRect r;
    if (pictureWidth <= 0 || pictureHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return r;
    // Widest picture that fits, in integers so the borders are exact.
    const long long byWidth = static_cast<long long>(drawableWidth) * pictureHeight;
    const long long byHeight = static_cast<long long>(drawableHeight) * pictureWidth;
    if (byWidth <= byHeight) {
        r.width = drawableWidth;
        r.height = static_cast<int>(byWidth / pictureWidth);
    } else {
        r.height = drawableHeight;
        r.width = static_cast<int>(byHeight / pictureHeight);
    }
    r.x = (drawableWidth - r.width) / 2;
    r.y = (drawableHeight - r.height) / 2;
    return r;
}

void presentScreen(void* window, const FramebufferTarget& screen) {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(asWindow(window), &drawableWidth, &drawableHeight);
    const PresentRect r = fitPicture(screen.width, screen.height, drawableWidth, drawableHeight);

    // Clearing obeys the scissor box and the colour mask the show may have left; blits
    // obey the scissor box. They and the clear colour are restored afterwards (read back
    // one by one: an OpenGL ES context has no attribute stack).
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, screen.framebuffer);
    if (r.width != drawableWidth || r.height != drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool sameSize = r.width == screen.width && r.height == screen.height;
    fbo::blitFramebuffer(0, 0, screen.width, screen.height, r.x, r.y, r.x + r.width, r.y + r.height,
                         GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    // The draw buffer belongs to the framebuffer object, so binding the screen target again
    // brings back its own.
    fbo::bindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(asWindow(window));
}

void drawableSize(void* window, int& width, int& height) {
    width = height = 0;
    if (window) SDL_GL_GetDrawableSize(asWindow(window), &width, &height);
}

void setWindowTitle(void* window, const char* text) {
    if (window) SDL_SetWindowTitle(asWindow(window), text);
}

void showCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void disableScreenSaver() { SDL_DisableScreenSaver(); }

void cursorOnPicture(void* window, int pictureWidth, int pictureHeight, double& x, double& y) {
    int mx = 0, my = 0, ww = 0, wh = 0;
    SDL_GetMouseState(&mx, &my);
    SDL_GetWindowSize(asWindow(window), &ww, &wh);
    const PresentRect r = fitPicture(pictureWidth, pictureHeight, ww, wh);
    if (r.width <= 0 || r.height <= 0) {
        x = pictureWidth / 2.0;
        y = pictureHeight / 2.0;
        return;
    }
    // Window y grows downwards, like screen coordinates; the presentation rectangle is
    // centred, so the same offset applies from the top.
    x = static_cast<double>(mx - r.x) * pictureWidth / r.width;
    y = static_cast<double>(my - r.y) * pictureHeight / r.height;
}

bool pollWindowEvent(WindowEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = WindowEvent{};
    switch (e.type) {
        case SDL_QUIT:
            event.type = WindowEventType::Quit;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.key = virtualKey(e.key.keysym.sym);
            if (event.key >= 0) event.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    event.type = WindowEventType::Minimised;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    event.type = WindowEventType::Restored;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    event.type = WindowEventType::Resized;
                    event.width = e.window.data1;
                    event.height = e.window.data2;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

void waitForWindowEvent(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

}  // namespace platform
