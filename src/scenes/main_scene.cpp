// The main 3D scene of one frame: clear, camera track, fog, then the sixteen drawing blocks
// in their fixed order. Every block decides from T alone whether and how it draws.

#include <cmath>

#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

int fluidRed(const MainDemo& demo, int row, int column) {
    const auto& image = demo.fluid.fluidImage;
    const size_t at = (static_cast<size_t>(row) * kFluidImageSize + static_cast<size_t>(column)) * 3;
    // Before the solver exists the ground is flat rather than read out of bounds.
    if (at >= image.size()) return 0;
    return image[at];
}

int fluidRedAt(const MainDemo& demo, double x, double y) {
    const int column = static_cast<int>(clamp((x + 2.0) * 0.25 * kFluidImageSize, 0.0, kFluidImageSize - 1));
    const int row = static_cast<int>(clamp((y + 2.0) * 0.25 * kFluidImageSize, 0.0, kFluidImageSize - 1));
    return fluidRed(demo, row, column);
}

namespace {

// The camera of the frame. Every row whose condition holds overwrites the previous one, so
// the last matching row wins.
void trackCamera(RenderContext& ctx, double T) {
    const Vec3 wanderCenter(0.2 * std::sin(0.21 * T), 0.2 * std::cos(0.28 * T), -0.133);
    ctx.cameraEye = Vec3(1.5 * std::sin(0.1 * T), 1.5 * std::cos(0.1 * T), 5.5 - 0.14 * T);
    ctx.cameraCenter = wanderCenter;
    ctx.cameraUp = Vec3(0, 0, 1);
    if (T > 35) {
        ctx.cameraEye = Vec3(0.5 * std::sin(0.1 * T), 0.5 * std::cos(0.1 * T), 3 - 0.13 * (T - 35));
        ctx.cameraCenter = wanderCenter;
        ctx.cameraUp = Vec3(0.3, 1, 0);
        ctx.fovOffset = 0.0;
    }
    if (T > 53) {
        ctx.cameraEye = Vec3(1.3 * std::sin(-0.14 * T), 1.3 * std::cos(-0.14 * T), 0.5);
        ctx.cameraCenter = Vec3(0.4 * std::cos(0.51 * T), 0.3 * std::cos(0.68 * T), 0.4 * std::sin(0.4 * T) + 0.533);
        ctx.cameraUp = Vec3(0.3, 0, 1);
    }
    if (T > 76) {
        const double s = 0.07 * (T - 76);
        ctx.cameraEye = Vec3(-0.05, s - 2.6, 0.5 / (7 * s + 1) + 0.3);
        ctx.cameraCenter = Vec3(0, 3, 3 / (5 * s + 1) + 0.5);
        ctx.cameraUp = Vec3(0, 0, 1);
    }
    if (T > 99) {
        const double s = 0.01 * (T - 99);
        const double a = 45 * s + 1;
        ctx.cameraEye = Vec3(1.6 * std::sin(a), 1.6 * std::cos(a), -0.46);
        ctx.cameraCenter = Vec3(0, 0, 4 / (50 * s + 1) + 2.5 - 18 * s);
        ctx.cameraUp = Vec3(0, 0, 1);
        ctx.fovOffset = -40 / (0.4 * (T - 99) + 1);
    }
    if (T > 124) {
        const double s = 0.01 * (T - 124);
        ctx.cameraEye = Vec3(0, 10 * s - 3.5, -0.3);
        ctx.cameraCenter = Vec3(std::sin(0.4 * T), std::cos(0.54 * T) + 4, std::sin(0.5 * T) - (s + 1.3));
        ctx.cameraUp = Vec3(0, 0, 1);
    }
    if (T > 153) {
        const double u = 0.028 * (T - 153);
        const double q1 = std::pow(clamp(0.145 * (T - 172), 0, 1), 2);
        const double q2 = std::pow(clamp(0.3 * (T - 170), 0, 1), 2);
        ctx.cameraEye = Vec3(0, 10 * u, -q1 - 0.3);
        ctx.cameraCenter =
            Vec3(std::sin(0.4 * T), std::cos(0.54 * T) - 8, std::sin(0.5 * T) + 3 * q2 + 6 * q1 - 3.9 - u);
        ctx.cameraUp = Vec3(0.2 * std::sin(0.23 * T), 0, 1);
    }
    if (T > 177) {
        ctx.cameraEye = Vec3(0, 0.06 * (T - 177), -2.3);
        ctx.cameraCenter = Vec3(0, 0.06 * (T - 177), 0);
        ctx.cameraUp = Vec3(1, 0, 0);
    }
}

// Exponential fog in the colour the clear colour settles to; glow blocks switch it off.
void setFog(double T) {
    draw::fogMode(draw::FogMode::Exp2);
    const float colour[4] = {T > 153 ? 0.2f : 0.0f, T > 153 ? 0.25f : 0.05f, T > 153 ? 0.36f : 0.16f, 1.0f};
    draw::fogColor(colour);
    draw::fogDensity(0.35f);
    draw::hint(draw::Hint::Fog, draw::HintMode::DontCare);
    draw::fogStart(1.0f);
    draw::fogEnd(5.0f);
    draw::enable(draw::Cap::Fog);
}

}  // namespace
}  // namespace scenes

void MainDemo::advanceMainSceneState(RenderContext& ctx, const double& T) {
    scenes::trackCamera(ctx, T);
    scenes::advanceMeshHeights(*this, T);
    scenes::updateFractalMaps(*this, ctx, T);
}

void MainDemo::renderMainScene(RenderContext& ctx, const double& visibility, const double& T) {
    if (visibility < 1e-6) return;

    resetDrawState();
    draw::pushMatrix();
    // The caller's pass leaves its projective matrix on the texture matrix.
    draw::matrixMode(draw::MatrixMode::Texture);
    draw::loadIdentity();
    draw::matrixMode(draw::MatrixMode::ModelView);
    resetDrawState();
    ctx.disableVertexProfile();
    ctx.disableFragmentProfile();
    draw::pushMatrix();

    // A blue-green flash at the start that settles within seconds; grey-blue for the finale.
    const double g = 0.2 / (0.9 * T * T + 1);
    if (T > 153)
        draw::clearColor(0.2f, 0.25f, 0.36f, 0.0f);
    else
        draw::clearColor(0.0f, static_cast<float>(0.05 + g), static_cast<float>(0.16 + g), 0.0f);
    draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
    draw::loadIdentity();

    scenes::trackCamera(ctx, T);
    ctx.applyCamera();
    scenes::setFog(T);

    const double t = T;
    scenes::drawFluidSurface(*this, ctx, t);
    scenes::drawEdgeNeedles(*this, ctx, t);
    scenes::drawSinkingWireMesh(*this, ctx, t);
    scenes::drawPlants(*this, ctx, t);
    scenes::drawDarkLetters(*this, ctx, t);
    scenes::drawChromeLetters(*this, ctx, t);
    scenes::drawGlowDisc(*this, ctx, t);
    scenes::drawSparkStreaks(*this, ctx, t);
    scenes::updateFractalMaps(*this, ctx, t);
    scenes::drawFractalPoints(*this, ctx, t);
    scenes::drawFractalGlow(*this, ctx, t);
    scenes::drawLighteningStrips(*this, ctx, t);
    scenes::drawAdditiveStrips(*this, ctx, t);
    scenes::drawNamePlates(*this, ctx, t);
    scenes::drawVines(*this, ctx, t);
    scenes::drawClosingWipe(*this, ctx, t);

    draw::popMatrix();
    draw::popMatrix();
}
