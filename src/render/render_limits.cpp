/*
 * Works out how large the pictures for a frame size and supersampling factor become and compares
 * them with the driver's limits. queryGlSizeLimits copies the limits from the drawing layer;
 * renderSizeProblem takes them as an argument, so it can be run with any values. The checks go in
 * a fixed order and the first one that fails is returned as a sentence; an empty string means the
 * size fits.
 */
#include "render/render_limits.h"

#include <algorithm>

#include "render/draw/draw.h"
#include "render/render_scale.h"

GlSizeLimits queryGlSizeLimits() {
    const draw::SizeLimits driver = draw::sizeLimits();
    GlSizeLimits limits;
    limits.maxTexture = driver.maxTexture;
    limits.maxRenderbuffer = driver.maxRenderbuffer;
    limits.maxViewportWidth = driver.maxViewportWidth;
    limits.maxViewportHeight = driver.maxViewportHeight;
    return limits;
}

namespace {

// Gives, for example, "the picture's width would be 20000 pixels, beyond this driver's
// GL_MAX_VIEWPORT_DIMS width of 16384".
std::string exceeds(const char* what, long long size, const char* limitName, int limit) {
    return std::string(what) + " would be " + std::to_string(size) + " pixels, beyond this driver's " + limitName +
           " of " + std::to_string(limit);
}

}  // namespace

std::string renderSizeProblem(const GlSizeLimits& limits, int frameWidth, int frameHeight, int supersample) {
    // One side too small is enough. Checking this first keeps zero and negative sizes out of the
    // scale computation below.
    if (frameWidth < kMinFrameWidth || frameHeight < kMinFrameHeight)
        return "a frame of " + std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
               " is below the smallest size, " + std::to_string(kMinFrameWidth) + "x" +
               std::to_string(kMinFrameHeight);
    const RenderScale drawn = renderScaleOf(fittingScale(frameWidth, frameHeight) * supersample);
    // The widest and tallest things made: the supersampled picture (screen target, off-screen
    // buffer, viewports, the copy for the reduction) and the square texture of the main scene.
    const long long pictureWidth = drawn.pictureWidth;
    const long long pictureHeight = drawn.pictureHeight;
    // Adding 0.5 before the cut rounds to the nearest pixel: a factor of 28.8 gives 29491.7, so
    // 29491.
    const long long textureSide = static_cast<long long>(1024 * drawn.factor + 0.5);
    // The frame's own sides count too, in case the picture is smaller than the frame along one of
    // them.
    const long long widest = std::max<long long>(pictureWidth, frameWidth);
    const long long tallest = std::max<long long>(pictureHeight, frameHeight);
    // The renderbuffer limit is one number for both sides, so the longer side decides; viewport
    // width and height have separate limits.
    if (std::max(widest, tallest) > limits.maxRenderbuffer)
        return exceeds("the largest framebuffer side", std::max(widest, tallest), "GL_MAX_RENDERBUFFER_SIZE",
                       limits.maxRenderbuffer);
    if (pictureWidth > limits.maxViewportWidth)
        return exceeds("the picture's width", pictureWidth, "GL_MAX_VIEWPORT_DIMS width", limits.maxViewportWidth);
    if (pictureHeight > limits.maxViewportHeight)
        return exceeds("the picture's height", pictureHeight, "GL_MAX_VIEWPORT_DIMS height",
                       limits.maxViewportHeight);
    if (textureSide > limits.maxTexture)
        return exceeds("the main scene's texture side", textureSide, "GL_MAX_TEXTURE_SIZE", limits.maxTexture);
    return {};
}
