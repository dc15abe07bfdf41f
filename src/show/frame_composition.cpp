// One frame of the show: the demo clock, the off-screen passes with their glow, the fluid,
// and the composition on the window.

#include "show/frame_composition.h"

#include <cmath>
#include <vector>

#include "common/frame_input.h"
#include "math/billboard.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "render/render_scale.h"
#include "math/screen_billboard.h"
#include "render/texture_slot.h"
#include "show/frame_clock.h"
#include "show/glow_bracket.h"
#include "show/main_demo.h"
#include "show/offscreen_views.h"
#include "show/shadowed_pass.h"
#include "show/window_composition.h"

namespace {

constexpr int kGlowSize = 128;
constexpr int kFluidGrid = 64;

std::vector<uint8_t>& bracketPixels(GlowBracket& bracket, GlowSquare square, bool upperRun) {
    const int s = static_cast<int>(square);
    return upperRun ? bracket.upperPixels[s] : bracket.lowerPixels[s];
}

}  // namespace

// Stirs the fluid from the four corners of its grid with travelling waves, steps it and
// refreshes its image, while T lies in the fluid's window. The waves overwrite the velocity
// grids themselves.
void advanceFluid(FluidSolver& fluid, double T, double dt) {
    if (!fluidRuns(T)) return;
    for (int i = 0; i < kFluidGrid; ++i) {
        for (int j = 0; j < kFluidGrid; ++j) {
            const double di = i - 32.0;
            const double dj = j - 32.0;
            if (std::sqrt(di * di + dj * dj) / 45.0 > 0.85) {
                fluid.u[fluid.index(i, j)] = static_cast<float>(std::sin(3.3 * T + 0.4 * i));
                fluid.v[fluid.index(i, j)] = static_cast<float>(std::cos(2.8 * T + 0.33 * j));
            }
        }
    }
    if (T < 99) {
        fluid.step(5e-5f, static_cast<float>(1.3 * dt));
    } else {
        fluid.step(3e-5f, static_cast<float>(dt));
    }
    fluid.toImage(1.9);
}

void feedbackPass(RenderContext& ctx, Pbuffer& target, int sourceSlot, int destinationSlot, int size, double alpha) {
    usePbuffer(ctx, target, size);
    draw::clearColor(1.0f, 1.0f, 1.0f, 1.0f);
    clearPbufferSquare(size, draw::ColorBufferBit);

    draw::matrixMode(draw::MatrixMode::Projection);
    draw::loadIdentity();
    draw::perspective(65, 1, 0.01, 124);
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::loadIdentity();

    resetDrawState();
    draw::enable(draw::Cap::Texture2D);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::ColorMaterial);
    draw::disable(draw::Cap::Light0);
    draw::disable(draw::Cap::DepthTest);
    draw::color(1.0f, 1.0f, 1.0f);

    draw::lookAt(0, 2.03, 0, 0, 0, 0, 1, 0, 0);
    draw::disable(draw::Cap::DepthTest);
    ctx.disableProfiles();

    // Last frame's result, opaque, filling 98.6 % of the square: the trail contracts.
    bindTextureSlot(ctx, destinationSlot);
    billboardRotated(0, 1.275, 1.275);

    draw::enable(draw::Cap::Blend);
    draw::blendFunc(draw::Blend::SrcAlpha, draw::Blend::OneMinusSrcAlpha);
    draw::color(1.0f, 1.0f, 1.0f, static_cast<float>(alpha));
    bindTextureSlot(ctx, sourceSlot);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::Fog);
    billboardScreen(ctx.sourceWidth, 0, 1.295, 1.295);

    draw::disable(draw::Cap::Blend);
    copyToTexture(slotTexture(ctx, destinationSlot), size, size);
}

void MainDemo::advanceWithoutDrawing(double& dt, RenderContext& ctx, FrameInput& input) {
    if (blurBufferA.empty()) return;
    const double T0 = demoTime;
    beginFrameClock(*this, dt);
    advanceFluid(fluid, T0, dt);
    const double T1 = advanceDemoClock(*this, dt);
    ctx.frameDt = dt;
    ctx.fovOffset = savedFovOffset;
    advanceMainSceneState(ctx, T1);
    savedFovOffset = ctx.fovOffset;
    ctx.fovOffset = 0;
    input.publishedTime = T1;
}

void MainDemo::render(double& dt, Pbuffer& target, RenderContext& ctx, FrameInput& input) {
    // Drawing needs the buffers and textures that init makes; before it there is nothing to show.
    if (blurBufferA.empty()) return;
    const int base = textureBase;

    draw::pushAttrib(draw::AttribGroup::All);
    const double T0 = demoTime;
    const FrameLevels levels = beginFrameClock(*this, dt);
    const double b = levels.brightness;
    const double level = levels.sequenceLevel;

    // The second sequence, off screen, with its feedback glow blurred three times in place.
    ctx.frameInput = &input;
    usePbuffer(ctx, target, scaledPixels(kSecondSequenceSide));
    renderSecondSequence(ctx, level);
    if (offscreenViews && level >= 0.001)
        keepFramebufferView(*offscreenViews, "second-scene", scaledPixels(kSecondSequenceSide),
                            scaledPixels(kSecondSequenceSide));
    auto redrawSequenceGlow = [&](bool upperRun) {
        feedbackPass(ctx, target, base + 200, base + 252, kGlowSize, 0.9);
        const draw::Name glow = slotTexture(ctx, base + 252);
        readBack(glow, kGlowSize, kGlowSize, blurBufferA.data());
        for (int pass = 0; pass < 3; ++pass) blur128(blurBufferA.data(), blurBufferA.data());
        uploadImage(glow, kGlowSize, kGlowSize, blurBufferA.data());
        if (glowBracket) bracketPixels(*glowBracket, GlowSquare::Sequence, upperRun) = blurBufferA;
        if (offscreenViews && !upperRun)
            keepView(*offscreenViews, "second-scene-glow", kGlowSize, kGlowSize, blurBufferA.data());
    };
    // A glow square's redraw; while a seek proves the squares, its upper run first, so the
    // blur buffers end with the show's own square.
    auto redrawGlow = [&](auto redraw) {
        if (glowBracket) {
            const UpperGlowRun upper(ctx, base, *glowBracket);
            redraw(true);
        }
        redraw(false);
    };
    if (sequenceGlowRuns(level)) redrawGlow(redrawSequenceGlow);

    advanceFluid(fluid, T0, dt);
    if (offscreenViews && !fluid.fluidImage.empty())
        keepView(*offscreenViews, "fluid", kFluidGrid, kFluidGrid, fluid.fluidImage.data());

    const double T1 = advanceDemoClock(*this, dt);
    ctx.frameDt = dt;
    gCurrentDemo = this;

    ctx.zNear = T1 > 174 ? 0.001 : 0.01;
    ctx.zFar = 150;
    useWindow(ctx, target);
    draw::clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);

    // The main scene, off screen into slot 0; the scene replaces this camera during the pass.
    draw::pushMatrix();
    ctx.cameraEye = Vec3(0, 10 - 10 * input.mouseY, 0);
    ctx.cameraCenter = Vec3(0, 0, 0);
    ctx.cameraUp = Vec3(0, 1, 0);
    ctx.fovOffset = savedFovOffset;
    const PassCamera camera{ctx.cameraEye, ctx.cameraCenter, ctx.cameraUp};
    renderShadowedPass(ctx, target, nullptr, mainSceneCallback, base + 0, 32, 0, camera, camera, 1, 800, base + 0);
    if (offscreenViews) keepFramebufferView(*offscreenViews, "main-scene", scaledPixels(800), scaledPixels(600));
    savedFovOffset = ctx.fovOffset;  // applied to the next frame's projection
    ctx.fovOffset = 0;
    resetDrawState();

    // Glow of the main scene: feedback down to 128x128, read back, two ping-pong blurs.
    auto redrawSceneGlow = [&](bool upperRun) {
        ctx.sourceWidth = 800;
        if (sceneGlowHasIntermediate(T1)) {
            feedbackPass(ctx, target, base + 0, base + 51, 256, 0.9);
            if (glowBracket) {
                std::vector<uint8_t>& kept = bracketPixels(*glowBracket, GlowSquare::SceneIntermediate, upperRun);
                kept.resize(256 * 256 * 3);
                readBack(slotTexture(ctx, base + 51), 256, 256, kept.data());
            }
            if (offscreenViews && !upperRun) keepFramebufferView(*offscreenViews, "main-glow-256", 256, 256);
            ctx.sourceWidth = 512;
            feedbackPass(ctx, target, base + 51, base + 52, kGlowSize, 0.77);
        } else {
            feedbackPass(ctx, target, base + 0, base + 52, kGlowSize, 0.77);
        }
        ctx.sourceWidth = 512;
        const draw::Name glow = slotTexture(ctx, base + 52);
        readBack(glow, kGlowSize, kGlowSize, blurBufferA.data());
        blur128(blurBufferA.data(), blurBufferB.data());
        blur128(blurBufferB.data(), blurBufferA.data());
        uploadImage(glow, kGlowSize, kGlowSize, blurBufferA.data());
        if (glowBracket) bracketPixels(*glowBracket, GlowSquare::Scene, upperRun) = blurBufferA;
        if (offscreenViews && !upperRun) keepView(*offscreenViews, "main-glow", kGlowSize, kGlowSize, blurBufferA.data());
    };
    if (sceneGlowRuns(b)) redrawGlow(redrawSceneGlow);

    // The pbuffer back to black where next frame's second sequence draws and copies from, so
    // it starts on black.
    usePbuffer(ctx, target, kGlowSize);
    resetDrawState();
    draw::clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    clearPbufferSquare(scaledPixels(kSecondSequenceSide), draw::ColorBufferBit);
    ctx.disableProfiles();

    if (composesWindow) {
        composeWindow(*this, ctx, target, input, b, level, T1);
    } else {
        useWindow(ctx, target);  // the pops below belong to the window's context
    }

    draw::popMatrix();
    input.publishedTime = T1;
    draw::popAttrib();
    draw::flush();
}
