/*
 * Renders a test's drawing in a temporary headless context and boils the pixels read back down to
 * figures or a text map. Both drawing functions take the same course: remember the current
 * context, open a new one, install the backend that suits its profile, draw, read back, tear down
 * and make the earlier context current again. The chosen backend is shared state of the drawing
 * layer, so it is set before the first draw call and put back to the fixed one after the last. The
 * comparison functions work on the stored bytes alone and need no context.
 */
#include "support/drawing_oracle.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/headless_gl.h"
#include "platform/window.h"
#include "render/draw/draw.h"
#include "render/draw/shader_backend.h"

bool drawOraclePicture(platform::GlProfile profile, int width, int height, const std::function<void()>& draw,
                       OraclePicture& picture, std::string& error) {
    // Whatever context a test suite keeps current is current again afterwards.
    void* previousWindow = platform::currentWindow();
    void* previousContext = platform::currentContext();
    platform::HeadlessGl gl;
    if (!platform::openHeadlessGl(gl, width, height, error, profile)) return false;
    // Stays null on a compatibility context, where the fixed backend draws instead.
    std::unique_ptr<draw::ShaderBackend> shader;
    if (profile != platform::GlProfile::Compatibility) {
        shader = std::make_unique<draw::ShaderBackend>(profile == platform::GlProfile::Es ? draw::ShaderDialect::GlslEs300
                                                                                          : draw::ShaderDialect::Glsl330);
        draw::useBackend(*shader);
    } else {
        draw::useBackend(draw::fixedBackend());
    }
    draw::OffscreenTarget target;
    const bool made = draw::createOffscreen(target, width, height, error);
    if (made) {
        draw::useOffscreen(target);
        draw::viewport(0, 0, width, height);
        draw::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
        draw();
        picture.width = width;
        picture.height = height;
        // The buffer is sized before the read, which fills it through a bare pointer: four bytes
        // for each pixel, rows packed without padding.
        picture.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
        draw::pixelStore(draw::PixelStore::PackAlignment, 1);
        draw::readPixels(0, 0, width, height, draw::PixelFormat::Rgba, picture.rgba.data());
        draw::useWindow(target);
        draw::releaseOffscreen(target);
    }
    // The shader backend goes while the context it was made in is still open. The fixed backend
    // then takes its place, so later drawing does not reach a destroyed object; no draw call may
    // come between the two lines.
    shader.reset();
    draw::useBackend(draw::fixedBackend());
    platform::closeHeadlessGl(gl);
    // A failure to restore does not change the result: its reason lands in a string that is thrown
    // away, and the return value speaks only of the off-screen target.
    if (previousWindow && previousContext) {
        std::string ignored;
        platform::makeCurrent(previousWindow, previousContext, ignored);
    }
    return made;
}

namespace {
// Reads whichever framebuffer is current at the call, so it has to run before the switch back for
// the target's picture and after it for the window's.
void readInto(OraclePicture& picture, int size) {
    picture.width = picture.height = size;
    picture.rgba.assign(static_cast<std::size_t>(size * size * 4), 0);
    draw::pixelStore(draw::PixelStore::PackAlignment, 1);
    draw::readPixels(0, 0, size, size, draw::PixelFormat::Rgba, picture.rgba.data());
}
}  // namespace

bool drawOracleTargets(platform::GlProfile profile, int size, const std::function<void()>& windowDraw,
                       const std::function<void()>& targetDraw, OraclePicture& window, OraclePicture& target,
                       std::string& error) {
    void* previousWindow = platform::currentWindow();
    void* previousContext = platform::currentContext();
    platform::HeadlessGl gl;
    if (!platform::openHeadlessGl(gl, size, size, error, profile)) return false;
    std::unique_ptr<draw::ShaderBackend> shader;
    if (profile != platform::GlProfile::Compatibility) {
        shader = std::make_unique<draw::ShaderBackend>(profile == platform::GlProfile::Es ? draw::ShaderDialect::GlslEs300
                                                                                          : draw::ShaderDialect::Glsl330);
        draw::useBackend(*shader);
    } else {
        draw::useBackend(draw::fixedBackend());
    }
    draw::OffscreenTarget offscreen;
    const bool made = draw::createOffscreen(offscreen, size, size, error);
    if (made) {
        draw::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
        windowDraw();
        draw::useOffscreen(offscreen);
        draw::viewport(0, 0, size, size);
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
        targetDraw();
        readInto(target, size);
        draw::useWindow(offscreen);
        // Nothing is cleared here between the two window passes, so this one draws over the first,
        // and the picture read back shows whether the target's drawing disturbed the window's
        // state.
        windowDraw();
        readInto(window, size);
        draw::releaseOffscreen(offscreen);
    }
    shader.reset();
    draw::useBackend(draw::fixedBackend());
    platform::closeHeadlessGl(gl);
    if (previousWindow && previousContext) {
        std::string ignored;
        platform::makeCurrent(previousWindow, previousContext, ignored);
    }
    return made;
}

// Compares only as many pixels as the shorter buffer holds and does not check the dimensions. For
// a single pixel with channel differences 3, -9, 0, 0 and tolerance 8, largest is 9, pixelsOver is
// 1 and meanSigned is -6 / 4 = -1.5. A difference equal to the tolerance is not over it.
PictureDifference comparePictures(const OraclePicture& a, const OraclePicture& b, int tolerance) {
    PictureDifference d;
    long long signedSum = 0;
    const std::size_t pixels = std::min(a.rgba.size(), b.rgba.size()) / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        bool over = false;
        for (int c = 0; c < 4; ++c) {
            const int delta = static_cast<int>(b.rgba[p * 4 + c]) - static_cast<int>(a.rgba[p * 4 + c]);
            signedSum += delta;
            d.largest = std::max(d.largest, std::abs(delta));
            if (std::abs(delta) > tolerance) over = true;
        }
        if (over) ++d.pixelsOver;
    }
    // With no pixels to compare the mean keeps its initial 0, which avoids a division by zero.
    if (pixels) d.meanSigned = static_cast<double>(signedSum) / static_cast<double>(pixels * 4);
    return d;
}

std::string differenceMap(const OraclePicture& a, const OraclePicture& b, int tolerance) {
    std::string map;
    // Rows are stored bottom first, so counting down prints the map the right way up. Offsets come
    // from a's dimensions, so b must have the same ones.
    for (int y = a.height - 1; y >= 0; --y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * a.width + x) * 4;
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(static_cast<int>(b.rgba[p + c]) - static_cast<int>(a.rgba[p + c])));
            // With tolerance 2, a worst difference of 0 prints '.', 1 or 2 prints ',', 5 prints
            // '5', and 10 or more prints '#'. The tolerance is tested before the digits, so with
            // tolerance 12 a difference of 11 prints ','.
            map += worst == 0 ? '.' : worst <= tolerance ? ',' : worst < 10 ? static_cast<char>('0' + worst) : '#';
        }
        map += '\n';
    }
    return map;
}

const char* backendTestName(platform::GlProfile profile) {
    switch (profile) {
    case platform::GlProfile::Compatibility: return "Fixed";
    case platform::GlProfile::Core: return "Core";
    case platform::GlProfile::Es: return "Es";
    }
    return "Unknown";
}
