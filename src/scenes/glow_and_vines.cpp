// Light effects of the main scene: the orange glow disc that rises behind the scene, the
// rain of spark streaks, the green vines spinning around a rising hub, and the dark shape
// that wipes across the screen to close the show.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw_state.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

void drawGlowDisc(MainDemo& demo, RenderContext& ctx, double T) {
    ctx.materialAmbient[0] = ctx.materialAmbient[1] = ctx.materialAmbient[2] = 0.1;
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    resetDrawState();
    glEnable(GL_TEXTURE_2D);
    bindTextureSlot(ctx, demo.textureBase + 13);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1, 1, 1);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);

    double b = clamp(0.1 * (T - 20), 0, 1);
    for (int pass = 0; pass < 2; ++pass) {
        glPushMatrix();
        // Sits at y = 4 and rises from z = -9 to z = 1 between T = 54 and 74.
        glTranslatef(0, 4, static_cast<GLfloat>(10 * clamp(0.05 * (T - 54), 0, 1) - 9));
        // Kept in b, so the second pass has the factor twice: dark at 167, back by about 172.
        if (T > 167) b *= clamp(0.23 * (T - 168), 0, 1);
        glColor3f(static_cast<GLfloat>(b), static_cast<GLfloat>(0.35 * b), static_cast<GLfloat>(0.2 * b));
        if (pass == 1) {
            // A faint halo over everything, depth ignored.
            glDisable(GL_DEPTH_TEST);
            glColor3f(static_cast<GLfloat>(0.27 * b), static_cast<GLfloat>(0.06 * b), 0);
        }
        glScalef(7, 7, 7);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, 0, -1);
        glTexCoord2f(1, 0);
        glVertex3f(-1, 0, 1);
        glTexCoord2f(1, 1);
        glVertex3f(1, 0, 1);
        glTexCoord2f(0, 1);
        glVertex3f(1, 0, -1);
        glEnd();
        glPopMatrix();
    }
    glDepthMask(GL_TRUE);
}

void drawSparkStreaks(MainDemo& demo, RenderContext& ctx, double T) {
    resetDrawState();
    bindTextureSlot(ctx, demo.textureBase + 13);
    glColor3f(1, 1, 1);
    glDisable(GL_FOG);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_ONE, GL_ONE);
    reseedRandom(30000);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);

    const double c = clamp(0.3 * (T - 113), 0, 1);
    glColor3f(static_cast<GLfloat>(0.6 * c), static_cast<GLfloat>(0.6 * c), static_cast<GLfloat>(0.6 * c));
    if (c > 0.001 && T > 99) {
        for (int n = 0; n < 800; ++n) {
            const double r1 = random01();
            const double r2 = random01();
            const double r3 = random01();
            Vec3 S(4 * r3 - 2, 4 * r2 - 2, -3 * r1);
            const double r4 = random01();
            const double r5 = random01();
            // Each spark climbs along y at its own speed and wraps within [-3, 3).
            S.y = 6 * frac(5 * r5 + 0.1 * T * (1 + r4) + S.y) - 3;
            const double r6 = random01();
            const Vec3 E = S.add(Vec3(0, 0.07 + 0.05 * r6, 0));
            beam(0, ctx.cameraEye, S, E, 0.008);
        }
    }
    glEnd();
    glPopMatrix();
    glDepthMask(GL_TRUE);
}

void drawVines(MainDemo&, RenderContext& ctx, double T) {
    if (!within(T, 153, 177)) return;

    glPushMatrix();
    resetDrawState();
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    reseedRandom(0);
    Curve curve;
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.4f, 0.6f, 0.4f);

    const double gw = 0.004 * clamp(0.3 * (T - 174), 0, 1);
    const double e = 0.11 * std::max(T - 160, 0.0);
    const Vec3 hub(0, 0, e * e - 0.4);  // climbs from z = -0.4 at T = 160
    const double q = clamp(1 - 0.2 * e * e, 0, 0.3);

    for (int vine = 0; vine < 6; ++vine) {
        curve.clear();
        // 32 wandering points alternating with the hub: a closed curve of 32 petals.
        for (int n = 0; n < 32; ++n) {
            double r[9];
            for (double& v : r) v = random01();
            const double a = 2 * std::sin(0.4 * T * (0.35 + 0.2 * r[0]) + 8 * r[1]) + 4 * r[2] - 2;
            const double b = 2 * std::sin(0.4 * T * (0.4 + 0.2 * r[3]) + 8 * r[4]) + 4 * r[5] - 2;
            const double c = 2 * std::sin(0.4 * T * (0.3 + 0.2 * r[6]) + 8 * r[7]) + 4 * r[8] - 2;
            Vec3 P = Vec3(c, b, a).scale(0.5);
            P.x *= q;
            P.y *= q;
            P.y += 470 * gw * random01();
            curve.positionChannel.push_back(P);
            ++curve.pointCount;
            curve.positionChannel.push_back(hub);
            ++curve.pointCount;
        }
        ribbon(ctx.cameraEye, curve, 400, gw + 0.001, 0);
    }

    glPopMatrix();
    glDepthMask(GL_TRUE);
}

void drawClosingWipe(MainDemo& demo, RenderContext& ctx, double T) {
    if (!(T > 180)) return;

    const double c = clamp(0.31 * (T - 180), 0, 1);
    const double d = std::max(0.179 * (T - 180), 0.0);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0, 0, 2.5, 0, 0, 0, 0, 1, 0);
    resetDrawState();
    glDisable(GL_DEPTH_TEST);
    // The frame buffer is multiplied by 1 - c·texture: bright texels darken the picture.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glColor3f(static_cast<GLfloat>(c), static_cast<GLfloat>(c), static_cast<GLfloat>(c));
    bindTextureSlot(ctx, demo.textureBase + 101);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(static_cast<GLfloat>(1.1 - d), -0.2f, 0);
    billboardRotated(0, 2, 2);
    glPopMatrix();
}

}  // namespace scenes
