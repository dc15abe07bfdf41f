/*
 * Draws the scene twice through callbacks, first from the light and then from the eye, sharing one
 * pbuffer. The order is fixed: the depth phase copies its square into the shadow slot before the
 * lit phase clears the buffer and draws over it. The lit picture goes to the window or stays in
 * the pbuffer, where a block chosen from output width and display mode can be copied to a slot. A
 * PassCallback receives only the context, so mainSceneCallback finds its MainDemo through
 * gCurrentDemo.
 */
#include "show/shadowed_pass.h"

#include "math/billboard.h"
#include "render/draw/draw.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "render/render_scale.h"
#include "render/texture_slot.h"
#include "show/main_demo.h"

namespace {

// Shader parameter slots of a program number.
constexpr int kCameraPosSlot = 1;
constexpr int kLightPosSlot = 2;
constexpr int kModelViewProjectionSlot = 5;
constexpr int kTextureMatrixSlot = 6;

// Applies the camera to whichever matrix is current, which lets litPhase use it for the texture
// matrix as well.
void lookAt(const PassCamera& camera) {
    draw::lookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.center.x, camera.center.y, camera.center.z,
                 camera.up.x, camera.up.y, camera.up.z);
}

// Multiplies instead of loading, so it can sit in the middle of the texture matrix chain. A shadow
// lookup lands correctly only if this equals the projection the depth phase was drawn with.
void multiplySceneProjection(const RenderContext& ctx) {
    draw::perspective(75 + ctx.fovOffset, 1.0, ctx.zNear, ctx.zFar);
}

void depthPhase(RenderContext& ctx, PassCallback depthCallback, int shadowSlot, int shadowSize, int programIndex,
                const PassCamera& lightCamera) {
    draw::pushMatrix();
    draw::viewport(0, 0, shadowSize, shadowSize);
    draw::clear(draw::DepthBufferBit);

    loadSceneProjection(ctx);
    draw::disable(draw::Cap::Lighting);
    // Pushes the stored depths slightly away from the light, so that lit surfaces do not shadow
    // themselves.
    draw::polygonOffset(5.0f, 5.0f);
    draw::enable(draw::Cap::PolygonOffsetFill);
    lookAt(lightCamera);
    draw::disable(draw::Cap::Texture2D);
    draw::colorMask(false, false, false, false);

    ctx.bindProgram(programIndex);
    ctx.bindProgram(programIndex + 1);
    ctx.enableVertexProfile();
    ctx.disableFragmentProfile();

    draw::pushMatrix();
    ctx.setModelViewProjection(programIndex, kModelViewProjectionSlot);
    if (depthCallback) depthCallback(ctx);
    draw::popMatrix();

    ctx.disableVertexProfile();
    draw::enable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Texture2D);
    bindTextureSlot(ctx, shadowSlot);
    // With no depth callback nothing was drawn, so the copy is skipped too and the shadow slot
    // keeps its earlier contents.
    if (depthCallback) copyToTexture(slotTexture(ctx, shadowSlot), shadowSize, shadowSize);

    draw::disable(draw::Cap::PolygonOffsetFill);
    draw::popMatrix();
    // The mask also governs clearing: left off, the colour clear at the start of litPhase would
    // have no effect.
    draw::colorMask(true, true, true, true);
}

void litPhase(RenderContext& ctx, PassCallback sceneCallback, int programIndex, const PassCamera& eyeCamera,
              const PassCamera& lightCamera) {
    draw::disable(draw::Cap::Blend);
    ctx.bindProgram(programIndex);
    ctx.bindProgram(programIndex + 1);
    ctx.enableFragmentProfile();
    ctx.enableVertexProfile();
    draw::enable(draw::Cap::CullFace);

    draw::pushMatrix();
    draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
    loadSceneProjection(ctx);
    draw::enable(draw::Cap::DepthTest);
    lookAt(eyeCamera);
    ctx.enableFragmentProfile();
    ctx.enableVertexProfile();

    // The projective matrix of the light camera, as a shadow-map lookup would use it.
    draw::pushMatrix();
    draw::matrixMode(draw::MatrixMode::Texture);
    draw::loadIdentity();
    // The last matrix multiplied acts first: light view, projection, halving, then the shift.
    // After the perspective division, -1..1 becomes the texture range 0..1; -1 goes to 0, 0 to 0.5
    // and 1 to 1.
    draw::translate(0.5f, 0.5f, 0.5f);
    draw::scale(0.5f, 0.5f, 0.5f);
    multiplySceneProjection(ctx);
    lookAt(lightCamera);
    ctx.setTextureMatrix(programIndex, kTextureMatrixSlot);
    // The mode must return to model-view before the pop, which would otherwise act on the texture
    // stack and leave the earlier push unmatched.
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::popMatrix();

    draw::disable(draw::Cap::Texture2D);
    ctx.lookupParameter(programIndex, kCameraPosSlot, "CameraPos");
    ctx.setParameter3(programIndex, kCameraPosSlot, static_cast<float>(ctx.cameraEye.x),
                      static_cast<float>(ctx.cameraEye.y), static_cast<float>(ctx.cameraEye.z));
    ctx.lookupParameter(programIndex, kLightPosSlot, "LightPos");
    ctx.setParameter3(programIndex, kLightPosSlot, static_cast<float>(lightCamera.eye.x),
                      static_cast<float>(lightCamera.eye.y), static_cast<float>(lightCamera.eye.z));

    draw::pushMatrix();
    ctx.setModelViewProjection(programIndex, kModelViewProjectionSlot);
    if (sceneCallback) sceneCallback(ctx);
    draw::popMatrix();

    ctx.disableFragmentProfile();
    ctx.disableVertexProfile();
    draw::popMatrix();

    draw::pushMatrix();
    draw::matrixMode(draw::MatrixMode::Texture);
    // Clears the light matrix out of the texture matrix, so later passes sample with their
    // coordinates unchanged.
    draw::loadIdentity();
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::popMatrix();
    draw::enable(draw::Cap::Texture2D);
}

}  // namespace

// Mode -1 goes by the width alone: 800 gives 800x600, 1024 gives 1024x1024. Modes 1 to 3 impose
// their own size only above a width of 600, so mode 2 gives 800x600 at width 1024 but leaves 512
// square. Everything else is square.
PixelSize shadowedPassViewport(int displayMode, int outputWidth) {
    if (displayMode == -1) {
        if (outputWidth == 640) return {640, 480};
        if (outputWidth == 800) return {800, 600};
        return {outputWidth, outputWidth};
    }
    if (displayMode >= 0 && outputWidth > 600) {
        if (displayMode == 1) return {640, 480};
        if (displayMode == 2) return {800, 600};
        if (displayMode == 3) return {320, 240};
    }
    return {outputWidth, outputWidth};
}

// Takes its two ints in the opposite order to shadowedPassViewport, and a swap would still
// compile. Only widths 640 and 800 can give a 4:3 block, so the result may differ from the
// viewport: width 1024 in mode 1 draws at 640x480 but copies 1024x1024.
PixelSize shadowedPassCopySize(int outputWidth, int displayMode) {
    if (outputWidth == 640) {
        if (displayMode == -1 || displayMode == 1) return {640, 480};
        if (displayMode == 2) return {800, 600};
    }
    if (outputWidth == 800) {
        if (displayMode == -1 || displayMode == 2) return {800, 600};
        if (displayMode == 1) return {640, 480};
        if (displayMode == 3) return {320, 240};
    }
    return {outputWidth, outputWidth};
}

// toPbuffer has three outcomes: 0 draws on the window, 1 draws in the pbuffer and copies to
// outputSlot, and any other value draws in the pbuffer without a copy. Either callback may be
// null.
void renderShadowedPass(RenderContext& ctx, Pbuffer& target, PassCallback depthCallback, PassCallback sceneCallback,
                        int shadowSlot, int shadowSize, int programIndex, const PassCamera& eyeCamera,
                        const PassCamera& lightCamera, uint8_t toPbuffer, int outputWidth, int outputSlot) {
    draw::enable(draw::Cap::CullFace);
    draw::cullFace(draw::Face::Back);
    usePbuffer(ctx, target, shadowSize);
    draw::enable(draw::Cap::CullFace);
    draw::cullFace(draw::Face::Back);
    draw::disable(draw::Cap::Blend);

    depthPhase(ctx, depthCallback, shadowSlot, shadowSize, programIndex, lightCamera);

    if (toPbuffer == 0) {
        useWindow(ctx, target);
    } else {
        // The sizes are those of the design picture, drawn at the render scale.
        usePbuffer(ctx, target, scaledPixels(outputWidth));
        const PixelSize viewport = shadowedPassViewport(ctx.displayMode, outputWidth);
        // Set after usePbuffer, which was given only one side length, so that a 4:3 picture fills
        // just the lower-left part.
        draw::viewport(0, 0, scaledPixels(viewport.width), scaledPixels(viewport.height));
    }

    litPhase(ctx, sceneCallback, programIndex, eyeCamera, lightCamera);

    if (toPbuffer == 1) {
        const PixelSize copy = shadowedPassCopySize(outputWidth, ctx.displayMode);
        copyToTexture(slotTexture(ctx, outputSlot), scaledPixels(copy.width), scaledPixels(copy.height));
    }

    draw::disable(draw::Cap::PolygonOffsetFill);
    draw::disable(draw::Cap::CullFace);
    draw::disable(draw::Cap::Lighting);
}

void mainSceneCallback(RenderContext& ctx) {
    MainDemo* demo = gCurrentDemo;
    if (!demo) return;
    const double visibility = 1.0;
    const double T = demo->demoTime;
    demo->renderMainScene(ctx, visibility, T);
    // Uploading the same pixels again every frame would only cost time (half a millisecond
    // per frame on a software renderer): slot 2 keeps them.
    if (!demo->patternUploaded) {
        uploadImage(slotTexture(ctx, demo->textureBase + 2), 512, 512, demo->patternPixels.data());
        // Code that changes patternPixels later must reset this flag, or slot 2 keeps the old
        // picture.
        demo->patternUploaded = true;
    }
}
