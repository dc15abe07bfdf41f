#include "show/window_composition.h"

#include <cmath>

#include "common/frame_input.h"
#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw/quad_triangles.h"
#include "render/draw_state.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "render/render_scale.h"
#include "math/screen_billboard.h"
#include "render/texture_slot.h"
#include "show/main_demo.h"
#include "show/overlays.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kStripRows = 400;
constexpr int kBandRows = 19;  // rows of the displaced picture that move in one direction

// Sets the colour of the next layer; returns whether a layer of that colour adds light.
bool colour(double r, double g, double b) {
    draw::color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    return !layerAddsNothing(r, g, b);
}

// The green-blue copy of the main scene, its rows shifted sideways by the music: each strip
// row shows one picture row, moved by d and with its left end pushed in depth by 0.2·d.
// Draws one fresh random number per row, continuing the generator of this frame.
void drawDisplacedPicture(const float* spectrum, double b, double w) {
    // The rows span the picture's share of the screen texture (800/1024 x 600/1024 at the
    // design size); d is a share of the texture too, so the shift keeps its size at any scale.
    const double across = screenShareAcross();
    const double up = screenShareUp();
    draw::disable(draw::Cap::CullFace);
    // Neighbouring rows are shifted by different amounts, so their quads are not planar:
    // drawn as triangles.
    draw::begin(draw::Primitive::Triangles);
    draw::QuadStripAsTriangles strip;
    for (int i = 0; i < kStripRows; ++i) {
        const double y = 0.0065 * i - 1.3;
        const double v = 0.0025 * i * up;
        const int k = static_cast<int>(std::trunc(-40 * (random01() + 1)));
        const double a = 0.28 * spectrum[i / kBandRows] + 0.14 * spectrum[-k];
        double d = 10000 * a * a * a * (0.0025 * i) * w;
        if ((i / kBandRows) % 2 == 0) d = -d;
        draw::QuadCorner left;
        left.coloured = true;
        left.r = static_cast<float>(2 * d);
        left.g = static_cast<float>(0.35 * b * b * b + d);
        left.b = static_cast<float>(0.35 * b * b);
        draw::QuadCorner right = left;
        left.x = static_cast<float>(0.2 * d);
        left.y = right.y = static_cast<float>(y);
        left.z = 1.3f;
        right.z = -1.3f;
        left.s = static_cast<float>(d);
        right.s = static_cast<float>(d + across);
        left.t = right.t = static_cast<float>(v);
        strip.add(left, right);
    }
    draw::end();
    draw::enable(draw::Cap::CullFace);
    draw::enable(draw::Cap::Texture2D);
}

void drawSceneLayers(const float* spectrum, double b, double T1) {
    draw::pushMatrix();
    if (colour(0.35 * b * b * b, 0, 0)) billboardScreen(kScreenWidth, 0, 1.3, 1.3);
    draw::popMatrix();

    // Nearer to the viewer than the red copy, so 2.35 % larger: a colour fringe.
    draw::pushMatrix();
    const bool lit = colour(0, 0.35 * b * b * b, 0.35 * b * b);
    draw::translate(0.032f, 0.0f, 0.0f);
    const double w = displacementWeight(T1);
    if (w < 0.01) {
        if (lit) billboardScreen(kScreenWidth, 0, 1.3, 1.3);
    } else {
        drawDisplacedPicture(spectrum, b, w);
    }
    draw::popMatrix();
}

void drawSequenceLayers(const RenderContext& ctx, int base, double level, const GlowTint& tint) {
    bindTextureSlot(ctx, base + 200);
    draw::pushMatrix();
    const bool cyanLit = colour(0, 0.15 * level, 0.15 * level);
    draw::translate(0.1f, -0.15625f, 0.0f);
    if (cyanLit) billboard(1.3, 1.3);
    draw::popMatrix();
    draw::pushMatrix();
    const bool redLit = colour(0.15 * level, 0, 0);
    draw::translate(0.0f, -0.15625f, 0.0f);
    if (redLit) billboard(1.3, 1.3);
    draw::popMatrix();

    bindTextureSlot(ctx, base + 252);
    for (int j = 0; j < 4; ++j) {
        draw::pushMatrix();
        if (colour(2.7 * level * tint.r, 2.7 * level * tint.g, 2.7 * level * tint.b))
            billboardRotated(0, 1.3 + 0.05 * j, 1.3 + 0.05 * j);
        draw::popMatrix();
    }
}

void drawSceneGlow(double b, double T1, const GlowTint& tint) {
    const double pulse = std::sin(kPi * clamp01((T1 - 116) * 0.3));
    const double q = 0.1 * pulse * pulse;  // a red pulse between T1 = 116 and 119.3
    const double m = 1.05 - 0.1 * clamp01((T1 - 40) * 0.3) + 0.1 * clamp01((T1 - 153) * 0.2);
    for (int j = 0; j < 5; ++j) {
        b *= m;  // layer j uses b·m^(j+1)
        draw::pushMatrix();
        const bool lit = colour(tint.r * b + 1.5 * q, tint.g * b, tint.b * b);
        draw::translate(0.0f, 0.0966666f, 0.0f);
        if (lit) billboardRotated(0, 1.1525 + 0.04 * j, 1.1525 + 0.04 * j);
        draw::popMatrix();
    }
}

}  // namespace

GlowTint glowTint(double T) {
    GlowTint t{0.28, 0.32, 0.45};
    if (T > 76 && T < 99) {
        const double k = clamp01((T - 76) * 0.1);
        t = {0.28 + 0.14 * k, 0.3, 0.45 - 0.2 * k};
    }
    if (T > 99 && T < 124) {
        const double k = clamp01((T - 99) * 0.07);
        t = {0.42 - 0.2 * k, 0.3 + 0.1 * k, 0.25 + 0.15 * k};
    }
    if (T > 124 && T < 153) {
        const double k = clamp01((T - 124) * 0.07);
        t = {0.26, 0.4 - 0.1 * k, 0.4 + 0.15 * k};
    }
    if (T > 174) {
        const double k = clamp01((T - 174) * 0.07);
        t = {0.28 + 0.14 * k, 0.32 - 0.12 * k, 0.45 - 0.22 * k};
    }
    return t;
}

bool layerAddsNothing(double r, double g, double b) {
    // A texel is at most 1, so colour x texel is at most the colour; an addition under half a
    // level rounds to nothing in an 8-bit target. The margin keeps single-precision rounding
    // of the colour on the safe side.
    constexpr double kNothing = 0.45 / 255.0;
    return r < kNothing && g < kNothing && b < kNothing;
}

double displacementWeight(double T1) {
    return 0.25 - 0.25 * clamp01((T1 - 45) * 0.1) + 0.13 * clamp((T1 - 142) * 0.041, 0, 0.8);
}

void composeWindow(const MainDemo& demo, RenderContext& ctx, Pbuffer& target, const FrameInput& input, double b,
                   double level, double T1) {
    const int base = demo.textureBase;

    useWindow(ctx, target);
    resetDrawState();
    ctx.disableProfiles();
    draw::pushMatrix();
    draw::loadIdentity();
    // Every layer is a screen-facing quad 1.395 in front of the eye, 0.03833 below its axis.
    draw::lookAt(1.395, 0.03833, 0, 0, 0.03833, 0, 0, 1, 0);

    draw::enable(draw::Cap::Texture2D);
    draw::disable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Blend);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    bindTextureSlot(ctx, base + 0);
    const int letterboxBottom = scaledPixels(kLetterboxBottom);
    draw::scissor(0, letterboxBottom, renderScale().pictureWidth,
                  scaledPixels(kLetterboxBottom + kLetterboxHeight) - letterboxBottom);
    draw::enable(draw::Cap::ScissorTest);

    if (b > 0.01) drawSceneLayers(input.spectrum, b, T1);

    const GlowTint tint = glowTint(T1);
    if (level > 0.01) drawSequenceLayers(ctx, base, level, tint);

    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    bindTextureSlot(ctx, base + 52);
    if (b > 0.01) drawSceneGlow(b, T1, tint);

    draw::popMatrix();

    drawOverlays(ctx, base, demo.warpTimer, T1);
}
