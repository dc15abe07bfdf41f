#include "show/overlays.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "render/texture_slot.h"

namespace {

constexpr int kFilmSlot = 90000;
constexpr int kLogoSlot = 99;
constexpr double kOpeningEnd = 6.0;
constexpr double kClosingStart = 192.8;

void lookAtFromZ(double distance) { gluLookAt(0, 0, distance, 0, 0, 0, 0, 1, 0); }

// Two opaque bars, above and below the centre of the current view, at ±(2.35 + e).
void drawBarPair(double e) {
    glPushMatrix();
    glTranslatef(0.0f, static_cast<float>(2.35 + e), 0.0f);
    billboardRotated(0, 10, 1);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(0.0f, static_cast<float>(-2.35 - e), 0.0f);
    billboardRotated(0, 10, 1);
    glPopMatrix();
}

}  // namespace

void drawFilmOverlay(const double& alpha, const double& scale, RenderContext& ctx) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();

    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    bindTextureSlot(ctx, kFilmSlot);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(clamp01(alpha)));

    glLoadIdentity();
    const double jx = (random01() - 0.5) * 0.1;
    const double jy = (random01() - 0.5) * 0.1;
    gluLookAt(jx, jy, 3.2, jx, jy, 0, 0, 1, 0);
    const double angle = random01() * 360;
    billboardTiled(angle, scale + 3.5, scale + 3.5);

    glPopMatrix();
    glPopAttrib();
}

double logoStrength(double T) {
    const double k = clamp01((T - 31.7) * 0.14);
    double s = clamp01(1.2 * std::sin(kPi * k));
    if (k > 0.5) s = s * s * s * s;
    return s;
}

double openingBarOffset(double T) { return 0.4 - 2.2 / (1 + 0.5 * T * T); }

double closingBarOffset(double T) {
    const double k = clamp01((T - kClosingStart) * 0.2);
    return 0.4 - 2.2 * (k * k * k * k);
}

void drawLogo(RenderContext& ctx, int textureBase, double T) {
    const double k = clamp01((T - 31.7) * 0.14);
    const double s = logoStrength(T);
    if (!(s > static_cast<double>(0.01f))) return;

    glPushMatrix();
    resetDrawState();
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    lookAtFromZ(3.95 + 0.89 * k);  // the logo recedes while it fades

    // The frame is multiplied by 1 - s·texel: a dark imprint of the logo's bright parts.
    glEnable(GL_TEXTURE_2D);
    bindTextureSlot(ctx, textureBase + kLogoSlot);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glColor3f(static_cast<float>(s), static_cast<float>(s), static_cast<float>(s));
    glPushMatrix();
    billboardRotated(0, 3.8, 2.9);
    glPopMatrix();
    glPopMatrix();
}

void drawOpeningBars(double T) {
    if (!(T < kOpeningEnd)) return;
    glPushMatrix();
    glLoadIdentity();
    lookAtFromZ(3);
    // The frame is multiplied by the source colour: a times the texture bound last.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.0f);
    const double a = clamp01((T - 0.5) * 0.3);
    glColor3f(static_cast<float>(a), static_cast<float>(a), static_cast<float>(a));
    if (a < 0.99999) billboardRotated(0, 10, 10);
    glPopMatrix();

    glDisable(GL_TEXTURE_2D);
    const double e = openingBarOffset(T);
    glColor3f(0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    drawBarPair(e);
    glPopMatrix();
}

void drawClosingBars(double T) {
    if (!(T > kClosingStart)) return;
    glPushMatrix();
    glLoadIdentity();
    lookAtFromZ(3);
    glDisable(GL_TEXTURE_2D);
    const double e = closingBarOffset(T);
    glColor3f(0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    drawBarPair(e);
    glPopMatrix();
}

void drawOverlays(RenderContext& ctx, int textureBase, double warpTimer, double T) {
    // The grain's jitter is a fixed function of T and changes every frame.
    reseedRandom(T * 10000);
    const double alpha = 0.4 * (1 + warpTimer);  // brighter while a time warp runs
    const double scale = 0.6;
    drawFilmOverlay(alpha, scale, ctx);
    glDisable(GL_SCISSOR_TEST);  // the logo and bars cover the whole window
    drawLogo(ctx, textureBase, T);
    drawOpeningBars(T);
    drawClosingBars(T);
}
