#include "shell/display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/gl_profile.h"
#include "render/draw/backend_choice.h"
#include "render/draw/draw.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "render/render_limits.h"
#include "render/render_scale.h"
#include "show/effect.h"
#include "show/main_demo.h"
#include "shell/show_init.h"
#include "shell/window_state.h"

namespace {

void creationError(const char* text, const std::string& detail) {
    closeDisplay();
    platform::showMessage(text, "ERROR", platform::MessageIcon::Exclamation);
    if (!detail.empty()) std::fprintf(stderr, "halvex3: %s\n", detail.c_str());
}

bool softwareRenderer() {
    const std::string renderer = draw::rendererName();
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

// The scale that fills the window's drawable with the largest 4:3 picture, kept within what
// the driver can draw and no smaller than a 320x240 picture.
double drawableScale(void* window, const GlSizeLimits& limits) {
    int width = 0, height = 0;
    platform::drawableSize(window, width, height);
    double factor = std::max(fittingScale(width, height), kMinFrameHeight / static_cast<double>(kDesignHeight));
    while (factor > 0.4 && !renderSizeProblem(limits, renderScaleOf(factor).pictureWidth,
                                              renderScaleOf(factor).pictureHeight, 1)
                                 .empty())
        factor *= 0.9;
    return factor;
}

// Picks the render scale before anything of the picture's size exists. Offline it is the
// largest picture in the asked frame, times the supersampling; in a window the drawable's
// size, unless a scale was asked for or the renderer is a software one. False (with the
// reason on stderr and sizeRefused set) when the driver cannot draw at the asked size.
bool chooseRenderScale(WindowState& ws) {
    RunMode& mode = runMode();
    const GlSizeLimits limits = queryGlSizeLimits();
    ws.followsWindowSize = false;
    if (mode.capture) {
        const std::string problem = renderSizeProblem(limits, mode.frameWidth, mode.frameHeight, mode.supersample);
        if (!problem.empty()) {
            std::fprintf(stderr, "halvex3: cannot render %dx%d frames%s: %s\n", mode.frameWidth, mode.frameHeight,
                         mode.supersample > 1 ? (" supersampled " + std::to_string(mode.supersample) + " times").c_str()
                                              : "",
                         problem.c_str());
            mode.sizeRefused = true;
            return false;
        }
        // The picture in the frame, drawn supersample times larger: exactly, so that each
        // pixel of the frame's picture has a whole block behind it.
        const double fit = fittingScale(mode.frameWidth, mode.frameHeight);
        const RenderScale shown = renderScaleOf(fit);
        RenderScale drawn = renderScaleOf(fit * mode.supersample);
        drawn.pictureWidth = shown.pictureWidth * mode.supersample;
        drawn.pictureHeight = shown.pictureHeight * mode.supersample;
        renderScale() = drawn;
        return true;
    }
    if (mode.renderScaleAsked > 0) {
        const RenderScale asked = renderScaleOf(mode.renderScaleAsked);
        const std::string problem = renderSizeProblem(limits, asked.pictureWidth, asked.pictureHeight, 1);
        if (!problem.empty()) {
            std::fprintf(stderr, "halvex3: cannot draw at --render-scale %g: %s\n", mode.renderScaleAsked,
                         problem.c_str());
            mode.sizeRefused = true;
            return false;
        }
        renderScale() = asked;
        return true;
    }
    if (mode.renderScaleAsked == 0 && softwareRenderer()) {
        // Drawing more pixels on the CPU only costs frames: the design size, scaled to the window.
        std::fputs("halvex3: software GL renderer: the 800x600 picture is scaled to the window; "
                   "--render-scale native draws it at the window's own size\n",
                   stderr);
        renderScale() = renderScaleOf(1.0);
        return true;
    }
    ws.followsWindowSize = true;
    renderScale() = renderScaleOf(drawableScale(ws.window, limits));
    return true;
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
    draw::useBackendFor(platform::glProfile());
    if (!chooseRenderScale(ws)) {
        closeDisplay();
        return false;
    }
    const RenderScale& scale = renderScale();
    if (!platform::createFramebufferTarget(ws.screen, scale.pictureWidth, scale.pictureHeight)) {
        const std::string size = std::to_string(scale.pictureWidth) + "x" + std::to_string(scale.pictureHeight);
        creationError("Can't Create The Screen Picture.",
                      "the driver cannot make a complete " + size + " RGBA8 + depth24/stencil8 framebuffer");
        return false;
    }
    platform::disableScreenSaver();

    // The show draws into the screen picture, whatever the window's size.
    resizeView(scale.pictureWidth, scale.pictureHeight);
    initGLState();
    renderContext().hdc = ws.window;
    // The glyph lists come last, once the show is loaded; both contexts share them.
    renderContext().createOutlineFont();
    return true;
}

bool initGLState() {
    // The Cg compiler option has no runtime to reach here.
    draw::shadeModel(draw::ShadeModel::Smooth);
    draw::clearColor(0.0f, 0.0f, 0.0f, 0.5f);
    draw::clearDepth(1.0);
    draw::enable(draw::Cap::DepthTest);
    draw::depthFunc(draw::Compare::LessEqual);
    draw::hint(draw::Hint::PerspectiveCorrection, draw::HintMode::Nicest);
    initShow(clearAndPresent);
    return true;
}

void resizeView(int width, int height) {
    if (height == 0) height = 1;
    draw::viewport(0, 0, width, height);
    draw::matrixMode(draw::MatrixMode::Projection);
    draw::loadIdentity();
    draw::perspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f), 100.0);
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::loadIdentity();
}

bool applyRenderScale(double factor) {
    WindowState& ws = windowState();
    const RenderScale previous = renderScale();
    const RenderScale next = renderScaleOf(factor);
    renderScale() = next;
    if (next.pictureWidth == previous.pictureWidth && next.pictureHeight == previous.pictureHeight) return true;
    // The off-screen buffer first: a picture larger than it would be cut off.
    platform::FramebufferTarget screen;
    if (!growPbuffer(pbuffer()) || !platform::createFramebufferTarget(screen, next.pictureWidth, next.pictureHeight)) {
        renderScale() = previous;
        draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, ws.screen.framebuffer);
        return false;
    }
    platform::deleteFramebufferTarget(ws.screen);
    ws.screen = screen;
    draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, ws.screen.framebuffer);
    resizeView(next.pictureWidth, next.pictureHeight);
    if (auto* demo = dynamic_cast<MainDemo*>(effectTable[0])) demo->resizePictureTextures(renderContext());
    return true;
}

void followWindowSize() {
    WindowState& ws = windowState();
    if (!ws.followsWindowSize || !ws.window || !ws.screen.framebuffer) return;
    int width = 0, height = 0;
    platform::drawableSize(ws.window, width, height);
    if (width <= 0 || height <= 0) return;  // minimised: keep the picture for the restore
    applyRenderScale(drawableScale(ws.window, queryGlSizeLimits()));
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
            draw::releaseBackend();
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
    draw::clear(draw::ColorBufferBit);
    presentFrame();
}
