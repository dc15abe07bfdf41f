/*
 * Creates, sizes, selects and releases the off-screen target through the drawing layer.
 * createPbuffer comes first; after that a pass is framed by usePbuffer and useWindow. Both of
 * these load the scene projection and an identity modelview, so matrices a caller had on top of
 * the stacks of the target being selected are replaced and must be set again.
 */
#include "render/pbuffer.h"

#include <algorithm>
#include <string>

#include "common/startup_failure.h"
#include "render/draw/draw.h"
#include "render/render_scale.h"

namespace {

[[noreturn]] void failPbuffer(const std::string& detail) {
    failStartup("Can't Create The Off-Screen Buffer.", "ERROR", platform::MessageIcon::Exclamation,
                detail);
}

// Pixel transfers and copies on the window context must not be scaled, biased, mapped or
// blended, and packing must be the plain default.
void setNeutralPixelCopyState() {
    draw::disable(draw::Cap::AlphaTest);
    draw::disable(draw::Cap::Blend);
    draw::disable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::Dither);
    draw::disable(draw::Cap::Fog);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::IndexLogicOp);
    draw::disable(draw::Cap::StencilTest);
    draw::disable(draw::Cap::Texture1D);
    draw::disable(draw::Cap::Texture2D);
    draw::resetPixelTransfer();
    // With an alignment of 4, rows read back are padded to a multiple of 4 bytes: 5 RGB pixels
    // take 16 bytes, not 15.
    draw::pixelStore(draw::PixelStore::PackAlignment, 4);
    draw::pixelStore(draw::PixelStore::PackRowLength, 0);
    draw::pixelStore(draw::PixelStore::PackSkipRows, 0);
    draw::pixelStore(draw::PixelStore::PackSkipPixels, 0);
}

}  // namespace

Pbuffer& pbuffer() {
    static Pbuffer buffer;
    return buffer;
}

void createPbuffer(Pbuffer& buffer) {
    draw::matrixMode(draw::MatrixMode::Projection);
    // No identity is loaded first, so this multiplies into the projection already there, and a
    // second call would multiply it again.
    draw::perspective(65.0, 1.3333333333333333, 0.001, 157.0);
    draw::matrixMode(draw::MatrixMode::ModelView);

    int width = 0, height = 0;
    pbufferSizeFor(width, height);
    std::string error;
    if (!draw::createOffscreen(buffer.target, width, height, error)) failPbuffer(error);
    setNeutralPixelCopyState();
}

void pbufferSizeFor(int& width, int& height) {
    // Each side is chosen on its own: a 1600x900 picture gives a 1600x1024 buffer.
    width = std::max(kPbufferSize, renderScale().pictureWidth);
    height = std::max(kPbufferSize, renderScale().pictureHeight);
}

bool growPbuffer(Pbuffer& buffer) {
    int width = 0, height = 0;
    pbufferSizeFor(width, height);
    return draw::growOffscreen(buffer.target, width, height);
}

void loadSceneProjection(const RenderContext& ctx) {
    draw::matrixMode(draw::MatrixMode::Projection);
    // draw::perspective multiplies the current matrix, so without this reset the projections would
    // pile up from pass to pass.
    draw::loadIdentity();
    draw::perspective(75.0 + ctx.fovOffset, 1.0, ctx.zNear, ctx.zFar);
    // Modelview is left as the current mode, so the transforms that callers apply next do not land
    // in the projection.
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::loadIdentity();
}

void usePbuffer(RenderContext& ctx, Pbuffer& buffer, int size) {
    draw::useOffscreen(buffer.target);
    // The square sits in the lower-left corner, the same one clearPbufferSquare clears.
    draw::viewport(0, 0, size, size);
    loadSceneProjection(ctx);
}

void useWindow(RenderContext& ctx, Pbuffer& buffer) {
    draw::useWindow(buffer.target);
    loadSceneProjection(ctx);
}

void clearPbufferSquare(int size, draw::ClearMask mask) {
    // A clear ignores the viewport and obeys only the scissor, so the square has to be set here as
    // well.
    draw::scissor(0, 0, size, size);
    draw::enable(draw::Cap::ScissorTest);
    draw::clear(mask);
    draw::disable(draw::Cap::ScissorTest);
}

void releasePbuffer(Pbuffer& buffer) { draw::releaseOffscreen(buffer.target); }
