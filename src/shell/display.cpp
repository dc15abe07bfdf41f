#include "shell/display.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include <string>

#include "platform/message_box.h"
#include "platform/window.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "shell/show_init.h"
#include "shell/window_state.h"

namespace {

void creationError(const char* text, const std::string& detail) {
    closeDisplay();
    platform::showMessage(text, "ERROR", platform::MessageIcon::Exclamation);
    if (!detail.empty()) std::fprintf(stderr, "halvex3: %s\n", detail.c_str());
}

}  // namespace

bool openDisplay(const char* title, int width, int height, int /*bits*/, bool fullscreen) {
    WindowState& ws = windowState();
    const bool hidden = runMode().capture;
    ws.fullscreenAsked = fullscreen;
    ws.fullscreen = fullscreen && !hidden;
    ws.active = true;

    std::string error;
    if (!platform::startVideo(runMode().capture, error)) {
        platform::showMessage("Failed To Register The Window Class.", "ERROR", platform::MessageIcon::Exclamation);
        std::fprintf(stderr, "halvex3: cannot start the video system (%s)\n", error.c_str());
        if (!hidden)
            std::fputs("halvex3: without a usable display, --capture show.mp4 renders the show to a video\n",
                       stderr);
        return false;
    }
    ws.videoStarted = true;

    if (ws.fullscreen) {
        ws.window = platform::createWindow(title, width, height, true, false, error);
        if (!ws.window) {
            std::fprintf(stderr, "halvex3: no full-screen window (%s)\n", error.c_str());
            ws.fullscreen = false;
            // The question is for a display that refuses full screen only: when no window can
            // be made at all, that is reported below as the window's failure.
            ws.window = platform::createWindow(title, width, height, false, true, error);
            if (ws.window) {
                if (!platform::askYesNo("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use "
                                        "Windowed Mode Instead?",
                                        "Oru GL ;-)")) {
                    closeDisplay();
                    platform::showMessage("Program Will Now Close.", "ERROR", platform::MessageIcon::Stop);
                    return false;
                }
                platform::showWindow(ws.window);
            }
        }
    }
    if (ws.fullscreen) {
        platform::showCursor(false);
        ws.cursorHidden = true;
    }
    if (!ws.window) ws.window = platform::createWindow(title, width, height, false, hidden, error);
    if (!ws.window) {
        creationError("Window Creation Error.", "cannot create the window (" + error + ")");
        return false;
    }
    ws.windowRC = platform::createWindowContext(ws.window, error);
    if (!ws.windowRC) {
        creationError("Can't Create A GL Rendering Context.", "no OpenGL context (" + error + ")");
        return false;
    }
    if (!platform::makeCurrent(ws.window, ws.windowRC, error)) {
        creationError("Can't Activate The GL Rendering Context.", "cannot make the OpenGL context current (" + error + ")");
        return false;
    }
    if (!platform::createFramebufferTarget(ws.screen, kScreenWidth, kScreenHeight)) {
        creationError("Can't Create The 800x600 Screen Picture.",
                      "the driver cannot make a complete 800x600 RGBA8 + depth24/stencil8 framebuffer");
        return false;
    }
    platform::disableScreenSaver();

    resizeView(width, height);
    initGLState();
    renderContext().hdc = ws.window;
    // The glyph lists come last, once the show is loaded; both contexts share them.
    renderContext().createOutlineFont();
    return true;
}

bool initGLState() {
    // The Cg compiler option has no runtime to reach here.
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    initShow();
    return true;
}

void resizeView(int width, int height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void closeDisplay() {
    WindowState& ws = windowState();
    if (ws.cursorHidden) {
        platform::showCursor(true);
        ws.cursorHidden = false;
    }
    if (ws.windowRC) {
        std::string error;
        // The off-screen context lives on the same window, so it goes first.
        releasePbuffer(pbuffer());
        if (platform::makeCurrent(ws.window, ws.windowRC, error)) {
            platform::deleteFramebufferTarget(ws.screen);
        } else {
            platform::showMessage("Release Of DC And RC Failed.", "SHUTDOWN ERROR", platform::MessageIcon::Information);
        }
        platform::makeCurrent(ws.window, nullptr, error);
        platform::deleteContext(ws.windowRC);
        ws.windowRC = nullptr;
    }
    ws.screen = platform::FramebufferTarget{};
    if (ws.window) {
        platform::destroyWindow(ws.window);
        ws.window = nullptr;
    }
    if (ws.videoStarted) {
        platform::stopVideo();
        ws.videoStarted = false;
    }
    renderContext().hdc = nullptr;
}

void presentFrame() {
    const WindowState& ws = windowState();
    if (runMode().capture || !ws.window || !ws.screen.framebuffer) return;
    platform::presentScreen(ws.window, ws.screen);
}

void clearAndPresent(double) {
    glClear(GL_COLOR_BUFFER_BIT);
    presentFrame();
}
