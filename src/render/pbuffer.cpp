#include "render/pbuffer.h"

#include <GL/glu.h>

#include <algorithm>
#include <string>

#include "common/startup_failure.h"
#include "platform/gl_entry_points.h"
#include "platform/window.h"
#include "render/render_scale.h"

namespace {

[[noreturn]] void failPbuffer(const std::string& detail) {
    failStartup("Can't Create The Off-Screen Buffer.", "ERROR", platform::MessageIcon::Exclamation,
                detail);
}

// Pixel transfers and copies on the window context must not be scaled, biased, mapped or
// blended, and packing must be the plain default.
void setNeutralPixelCopyState() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_INDEX_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glPixelTransferi(GL_MAP_COLOR, 0);
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelTransferi(GL_ALPHA_SCALE, 1);
    glPixelTransferi(GL_ALPHA_BIAS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

}  // namespace

Pbuffer& pbuffer() {
    static Pbuffer buffer;
    return buffer;
}

void createPbuffer(Pbuffer& target) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(65.0, 1.3333333333333333, 0.001, 157.0);
    glMatrixMode(GL_MODELVIEW);

    void* window = platform::currentWindow();
    void* windowContext = platform::currentContext();
    if (!window || !windowContext) failPbuffer("no GL context is current on the show window");

    // Whatever the window context has queued must reach the shared objects first.
    glFlush();
    std::string error;
    void* context = platform::createSharedContext(window, error);
    if (!context) failPbuffer("cannot create the second GL context (" + error + ")");
    if (!platform::makeCurrent(window, context, error)) {
        platform::deleteContext(context);
        failPbuffer("cannot make the second GL context current (" + error + ")");
    }
    platform::FramebufferTarget fb;
    int width = 0, height = 0;
    pbufferSizeFor(width, height);
    if (!platform::createFramebufferTarget(fb, width, height)) {
        platform::makeCurrent(window, windowContext, error);
        platform::deleteContext(context);
        failPbuffer("the driver cannot make a complete " + std::to_string(width) + "x" + std::to_string(height) +
                    " RGBA8 + depth24/stencil8 framebuffer");
    }
    target.context = context;
    target.framebuffer = fb.framebuffer;
    target.colorBuffer = fb.colorBuffer;
    target.depthStencilBuffer = fb.depthStencilBuffer;
    target.width = width;
    target.height = height;
    target.windowSurface = window;
    target.windowContext = windowContext;

    glFlush();
    platform::makeCurrent(window, windowContext, error);
    setNeutralPixelCopyState();
}

void pbufferSizeFor(int& width, int& height) {
    width = std::max(kPbufferSize, renderScale().pictureWidth);
    height = std::max(kPbufferSize, renderScale().pictureHeight);
}

bool growPbuffer(Pbuffer& target) {
    int width = 0, height = 0;
    pbufferSizeFor(width, height);
    if (!target.context || (width <= target.width && height <= target.height)) return true;
    width = std::max(width, target.width);
    height = std::max(height, target.height);
    glFlush();
    std::string error;
    bool grown = false;
    if (platform::makeCurrent(target.windowSurface, target.context, error)) {
        platform::FramebufferTarget fb;
        if (platform::createFramebufferTarget(fb, width, height)) {
            platform::FramebufferTarget old{target.framebuffer, target.colorBuffer, target.depthStencilBuffer,
                                            target.width, target.height};
            platform::deleteFramebufferTarget(old);
            target.framebuffer = fb.framebuffer;
            target.colorBuffer = fb.colorBuffer;
            target.depthStencilBuffer = fb.depthStencilBuffer;
            target.width = width;
            target.height = height;
            grown = true;
        }
        fbo::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFlush();
    }
    platform::makeCurrent(target.windowSurface, target.windowContext, error);
    return grown;
}

void loadSceneProjection(const RenderContext& ctx) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(75.0 + ctx.fovOffset, 1.0, ctx.zNear, ctx.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void usePbuffer(RenderContext& ctx, Pbuffer& target, int size) {
    glFlush();
    std::string error;
    platform::makeCurrent(target.windowSurface, target.context, error);
    fbo::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, size, size);
    loadSceneProjection(ctx);
}

void useWindow(RenderContext& ctx, Pbuffer& target) {
    glFlush();
    std::string error;
    platform::makeCurrent(target.windowSurface, target.windowContext, error);
    loadSceneProjection(ctx);
}

void clearPbufferSquare(int size, GLbitfield mask) {
    glScissor(0, 0, size, size);
    glEnable(GL_SCISSOR_TEST);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
}

void releasePbuffer(Pbuffer& target) {
    if (!target.context) return;
    std::string error;
    if (platform::makeCurrent(target.windowSurface, target.context, error)) {
        platform::FramebufferTarget fb{target.framebuffer, target.colorBuffer, target.depthStencilBuffer,
                                       target.width, target.height};
        platform::deleteFramebufferTarget(fb);
    }
    platform::makeCurrent(target.windowSurface, target.windowContext, error);
    platform::deleteContext(target.context);
    target = Pbuffer{};
}
