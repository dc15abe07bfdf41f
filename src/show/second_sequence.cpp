// The small abstract scene of the dark dips, drawn into a 512x335 band of the pbuffer and
// copied into slot 200: the fluid as a green backdrop, a black ribbon on a random closed
// curve, a comb of grey strokes, black strokes running in depth, spinning wire-frame letters
// and a soft grey spot, seen from a camera hovering near the origin looking at (4, 0, 0).

#include <cmath>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "render/render_scale.h"
#include "render/texture_slot.h"
#include "show/main_demo.h"

namespace {

// The band of the square that is cleared and drawn, at the design size.
constexpr int kBandY = 85;
constexpr int kBandTop = 420;

void drawRibbon(const Vec3& eye, double T) {
    Curve curve;
    for (int n = 0; n < 20; ++n) {
        double r[11];
        for (double& v : r) v = random01();
        const Vec3 a = Vec3(4 * r[2] - 2, 4 * r[1] - 2, 4 * r[0] - 2).scale(0.3);
        const double s1 = 0.5 * std::sin(2 * kPi * r[4] + 0.3 * T * (1 + 0.5 * r[3]));
        const double s2 = 0.5 * std::sin(2 * kPi * r[6] + 0.3 * T * (1 + 0.5 * r[5]));
        const double s3 = 0.5 * std::sin(2 * kPi * r[8] + 0.3 * T * (1 + 0.5 * r[7]));
        // A wandering point around (1, 0, 0), then one close to it.
        curve.positionChannel.push_back(a.add(Vec3(s3, s2, s1)).add(Vec3(1, 0, 0)));
        ++curve.pointCount;
        curve.positionChannel.push_back(Vec3(1, 0.4 * r[10] - 0.2, 0.4 * r[9] - 0.2));
        ++curve.pointCount;
    }
    ribbon(eye, curve, 350, 0.006, 0);
}

void drawComb(const Vec3& eye, double T) {
    draw::color(0.5f, 0.5f, 0.5f);
    draw::begin(draw::Primitive::Quads);
    for (int i = 0; i < 20; ++i) {
        const double y = 0.2 * i - 2;
        const double r = random01();
        const double w = 0.006 + 0.004 * std::sin((2 * r + 1) * T + 0.1 * i);
        beam(0, eye, Vec3(4, y, -3), Vec3(4, y, 3), w);
    }
    draw::end();
}

void drawDepthStrokes(const Vec3& eye) {
    draw::color(0, 0, 0);
    draw::begin(draw::Primitive::Quads);
    for (int j = -4; j <= 3; ++j)
        for (int k = 0; k < 20; ++k) beam(0, eye, Vec3(3, 0.5 * j, 0.2 * k - 2), Vec3(-3, 0.5 * j, 0.2 * k - 2), 0.004);
    draw::end();
}

void drawWireLetters(const RenderContext& ctx, double T) {
    // Each letter leaves the black width behind for the next; the first would otherwise draw
    // at the context's default width, 1 pixel at every scale. At the design size this is
    // that same width.
    draw::lineWidth(scaledSize(kBlackWireWidth));
    for (int n = 0; n < 22; ++n) {
        double q[8];
        for (double& v : q) v = random01();
        draw::pushMatrix();
        const Vec3 p = Vec3(4 * q[2] - 2, 4 * q[1] - 2, 4 * q[0] - 2).scale(0.8);
        draw::translate(static_cast<float>(p.x + 4), static_cast<float>(p.y), static_cast<float>(p.z));
        draw::rotate(static_cast<float>(360 * q[6] + (19 + 12 * q[5]) * T), static_cast<float>(q[4]), -0.4f,
                     static_cast<float>(q[3] + 0.6));
        draw::polygonMode(draw::Face::FrontAndBack, draw::PolygonMode::Line);
        if (n > 10) {
            // The first eleven letters stay black; from here on they are yellow.
            draw::color(1, 1, 0);
            draw::lineWidth(scaledSize(kYellowWireWidth));
        }
        draw::callList(static_cast<draw::Name>(30 * q[7] + ctx.fontListBase + 66));
        draw::polygonMode(draw::Face::FrontAndBack, draw::PolygonMode::Fill);
        draw::lineWidth(scaledSize(kBlackWireWidth));
        draw::popMatrix();
    }
}

}  // namespace

void MainDemo::renderSecondSequence(RenderContext& ctx, const double& level) {
    if (level < 0.001) return;

    const double T = demoTime;
    const double f = clamp01((T - 192.5) * 0.22);
    const double fade = 1 - f * f;
    const double k = 1.3 * fade;
    const double zs = T <= 170 ? 2 - 0.017 * T : 0.0;

    draw::pushAttrib(draw::AttribGroup::All);
    const size_t imageBytes = static_cast<size_t>(kFluidImageSize) * kFluidImageSize * 3;
    if (fluid.fluidImage.size() >= imageBytes)
        uploadImage(slotTexture(ctx, textureBase + 800), kFluidImageSize, kFluidImageSize, fluid.fluidImage.data());
    reseedRandom(1000);
    draw::clearColor(0, 0, 0, 1);

    // Only the band is cleared and drawn.
    const int bandY = scaledPixels(kBandY);
    draw::scissor(0, bandY, scaledPixels(kSecondSequenceSide), scaledPixels(kBandTop) - bandY);
    draw::enable(draw::Cap::ScissorTest);
    draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
    resetDrawState();
    draw::disable(draw::Cap::Blend);
    draw::enable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::CullFace);
    draw::disable(draw::Cap::Fog);

    draw::pushMatrix();
    draw::loadIdentity();
    const Vec3 eye(0.5 * std::sin(0.2 * T), 0.6 * std::cos(0.26 * T), 0.6 * std::sin(-0.3 * T));
    draw::lookAt(eye.x, eye.y, eye.z, 4, 0, 0, 0, 0.4 * std::sin(0.6 * T), 1);

    // Backdrop: the fluid image in green, added.
    draw::pushMatrix();
    draw::disable(draw::Cap::DepthTest);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    draw::enable(draw::Cap::Blend);
    bindTextureSlot(ctx, textureBase + 800);
    draw::enable(draw::Cap::Texture2D);
    draw::translate(4, 0, 0);
    draw::color(static_cast<float>(0.08526 * k), static_cast<float>(0.735 * k), static_cast<float>(0.1372 * k));
    billboard(3, 3);
    draw::popMatrix();
    draw::disable(draw::Cap::Blend);
    draw::enable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::Texture2D);
    draw::color(0, 0, 0);

    drawRibbon(eye, T);
    drawComb(eye, T);
    drawDepthStrokes(eye);
    draw::enable(draw::Cap::CullFace);
    draw::color(0, 0, 0);
    drawWireLetters(ctx, T);

    // Soft grey spot over everything.
    draw::disable(draw::Cap::CullFace);
    draw::pushMatrix();
    draw::disable(draw::Cap::DepthTest);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    draw::enable(draw::Cap::Blend);
    bindTextureSlot(ctx, textureBase + 13);
    draw::enable(draw::Cap::Texture2D);
    draw::color(0.3f, 0.3f, 0.3f);
    draw::translate(4, 0, static_cast<float>(zs));
    billboard(2 * k, 2 * k);
    draw::popMatrix();

    draw::popMatrix();
    draw::popAttrib();
    copyToTexture(slotTexture(ctx, textureBase + 200), scaledPixels(kSecondSequenceSide),
                  scaledPixels(kSecondSequenceSide));
    draw::disable(draw::Cap::ScissorTest);
}
