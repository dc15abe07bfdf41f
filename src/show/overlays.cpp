/*
 * Draws the last layers over a frame: grain that adds light, a logo that darkens, and black bars
 * that part at the opening and close in at the end. The logo and bars follow from T alone, while
 * the grain draws its offsets from the random generator, which drawOverlays first reseeds from T.
 * Each layer sets its own view and restores the matrix, so the next one starts from the caller's.
 */
#include "show/overlays.h"

#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "render/texture_slot.h"

namespace {

constexpr int kFilmSlot = 90000;
constexpr int kLogoSlot = 99;
constexpr double kOpeningEnd = 6.0;
constexpr double kClosingStart = 192.8;

void lookAtFromZ(double distance) { draw::lookAt(0, 0, distance, 0, 0, 0, 0, 1, 0); }

// Two opaque bars, above and below the centre of the current view, at ±(2.35 + e).
void drawBarPair(double e) {
    // Each bar has its own matrix push, so the second is placed from the centre and not from the
    // first. Camera, colour and texture state come from the caller.
    draw::pushMatrix();
    draw::translate(0.0f, static_cast<float>(2.35 + e), 0.0f);
    billboardRotated(0, 10, 1);
    draw::popMatrix();
    draw::pushMatrix();
    draw::translate(0.0f, static_cast<float>(-2.35 - e), 0.0f);
    billboardRotated(0, 10, 1);
    draw::popMatrix();
}

}  // namespace

void drawFilmOverlay(const double& alpha, const double& scale, RenderContext& ctx) {
    // Saves the blend, texture and depth settings changed below, so they don't reach the layers
    // drawn next.
    draw::pushAttrib(draw::AttribGroup::All);
    draw::pushMatrix();

    draw::disable(draw::Cap::Lighting);
    draw::enable(draw::Cap::Texture2D);
    draw::disable(draw::Cap::TextureGenS);
    draw::disable(draw::Cap::TextureGenT);
    bindTextureSlot(ctx, kFilmSlot);
    draw::enable(draw::Cap::Blend);
    draw::disable(draw::Cap::DepthTest);
    draw::blendFunc(draw::Blend::SrcAlpha, draw::Blend::One);
    // Additive blending scales the grain by alpha. With the alpha from drawOverlays, the clamp
    // takes hold once warpTimer passes 1.5, as 0.4 * 2.5 = 1.
    draw::color(1.0f, 1.0f, 1.0f, static_cast<float>(clamp01(alpha)));

    draw::loadIdentity();
    // The order of the three random draws matters: swapping them changes the grain for a given T.
    // Eye and target move together, by up to 0.05, so the picture slides without tilting.
    const double jx = (random01() - 0.5) * 0.1;
    const double jy = (random01() - 0.5) * 0.1;
    draw::lookAt(jx, jy, 3.2, jx, jy, 0, 0, 1, 0);
    const double angle = random01() * 360;
    billboardTiled(angle, scale + 3.5, scale + 3.5);

    draw::popMatrix();
    draw::popAttrib();
}

// k runs from 0 to 1 between T = 31.7 and about 38.84. The factor 1.2 clips the sine's top into a
// plateau at 1, so the fourth power sets in at k = 0.5 without a jump. It makes the fade-out
// steeper than the fade-in: at k = 0.1 the strength is about 0.37, at k = 0.9 about 0.02.
double logoStrength(double T) {
    const double k = clamp01((T - 31.7) * 0.14);
    double s = clamp01(1.2 * std::sin(kPi * k));
    if (k > 0.5) s = s * s * s * s;
    return s;
}

// Rises from -1.8 at T = 0, bar centres at ±0.55, to about 0.28 at T = 6, centres at about ±2.63.
double openingBarOffset(double T) { return 0.4 - 2.2 / (1 + 0.5 * T * T); }

// Falls from 0.4 to -1.8 over five seconds, ending where the opening bars began. The fourth power
// delays the move: halfway, at T = 195.3, the offset is still about 0.26.
double closingBarOffset(double T) {
    const double k = clamp01((T - kClosingStart) * 0.2);
    return 0.4 - 2.2 * (k * k * k * k);
}

void drawLogo(RenderContext& ctx, int textureBase, double T) {
    const double k = clamp01((T - 31.7) * 0.14);
    const double s = logoStrength(T);
    // Also skips all times outside the logo's span, where k is clamped to 0 or 1 and the sine is
    // practically zero.
    if (!(s > static_cast<double>(0.01f))) return;

    draw::pushMatrix();
    resetDrawState();
    draw::disable(draw::Cap::Fog);
    draw::disable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::CullFace);
    draw::loadIdentity();
    lookAtFromZ(3.95 + 0.89 * k);  // the logo recedes while it fades

    // The frame is multiplied by 1 - s·texel: a dark imprint of the logo's bright parts.
    draw::enable(draw::Cap::Texture2D);
    bindTextureSlot(ctx, textureBase + kLogoSlot);
    draw::blendFunc(draw::Blend::Zero, draw::Blend::OneMinusSrcColor);
    draw::enable(draw::Cap::Blend);
    // The strength goes into the colour because this blend mode reads the source colour, not its
    // alpha.
    draw::color(static_cast<float>(s), static_cast<float>(s), static_cast<float>(s));
    draw::pushMatrix();
    billboardRotated(0, 3.8, 2.9);
    draw::popMatrix();
    draw::popMatrix();
}

void drawOpeningBars(double T) {
    if (!(T < kOpeningEnd)) return;
    draw::pushMatrix();
    draw::loadIdentity();
    lookAtFromZ(3);
    // The frame is multiplied by the source colour: a times the texture bound last.
    draw::enable(draw::Cap::Blend);
    draw::blendFunc(draw::Blend::Zero, draw::Blend::SrcColor);

    draw::pushMatrix();
    draw::translate(0.0f, 0.0f, 0.0f);
    // Stays 0 until T = 0.5, is 0.45 at T = 2 and reaches 1 near T = 3.83, after which the
    // full-view quad is left out.
    const double a = clamp01((T - 0.5) * 0.3);
    draw::color(static_cast<float>(a), static_cast<float>(a), static_cast<float>(a));
    if (a < 0.99999) billboardRotated(0, 10, 10);
    draw::popMatrix();

    draw::disable(draw::Cap::Texture2D);
    const double e = openingBarOffset(T);
    draw::color(0.0f, 0.0f, 0.0f);
    draw::disable(draw::Cap::Blend);
    drawBarPair(e);
    draw::popMatrix();
}

void drawClosingBars(double T) {
    if (!(T > kClosingStart)) return;
    draw::pushMatrix();
    draw::loadIdentity();
    lookAtFromZ(3);
    draw::disable(draw::Cap::Texture2D);
    const double e = closingBarOffset(T);
    draw::color(0.0f, 0.0f, 0.0f);
    draw::disable(draw::Cap::Blend);
    drawBarPair(e);
    draw::popMatrix();
}

// The grain comes first, while the caller's scissor setting still applies. Random draws made after
// this call continue from the seed set here.
void drawOverlays(RenderContext& ctx, int textureBase, double warpTimer, double T) {
    // The grain's jitter is a fixed function of T and changes every frame.
    reseedRandom(T * 10000);
    const double alpha = 0.4 * (1 + warpTimer);  // brighter while a time warp runs
    const double scale = 0.6;
    drawFilmOverlay(alpha, scale, ctx);
    draw::disable(draw::Cap::ScissorTest);  // the logo and bars cover the whole window
    drawLogo(ctx, textureBase, T);
    drawOpeningBars(T);
    drawClosingBars(T);
}
