// The small abstract scene of the dark dips, drawn into a 512x335 band of the pbuffer and
// copied into slot 200: the fluid as a green backdrop, a black ribbon on a random closed
// curve, a comb of grey strokes, black strokes running in depth, spinning wire-frame letters
// and a soft grey spot, seen from a camera hovering near the origin looking at (4, 0, 0).

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/random.h"
#include "math/scalar.h"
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
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_QUADS);
    for (int i = 0; i < 20; ++i) {
        const double y = 0.2 * i - 2;
        const double r = random01();
        const double w = 0.006 + 0.004 * std::sin((2 * r + 1) * T + 0.1 * i);
        beam(0, eye, Vec3(4, y, -3), Vec3(4, y, 3), w);
    }
    glEnd();
}

void drawDepthStrokes(const Vec3& eye) {
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    for (int j = -4; j <= 3; ++j)
        for (int k = 0; k < 20; ++k)
            beam(0, eye, Vec3(3, 0.5 * j, 0.2 * k - 2), Vec3(-3, 0.5 * j, 0.2 * k - 2), 0.004);
    glEnd();
}

void drawWireLetters(const RenderContext& ctx, double T) {
    // Each letter leaves the black width behind for the next; the first would otherwise draw
    // at the context's default width, 1 pixel at every scale. At the design size this is
    // that same width.
    glLineWidth(scaledSize(kBlackWireWidth));
    for (int n = 0; n < 22; ++n) {
        double q[8];
        for (double& v : q) v = random01();
        glPushMatrix();
        const Vec3 p = Vec3(4 * q[2] - 2, 4 * q[1] - 2, 4 * q[0] - 2).scale(0.8);
        glTranslatef(static_cast<GLfloat>(p.x + 4), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z));
        glRotatef(static_cast<GLfloat>(360 * q[6] + (19 + 12 * q[5]) * T), static_cast<GLfloat>(q[4]), -0.4f,
                  static_cast<GLfloat>(q[3] + 0.6));
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (n > 10) {
            // The first eleven letters stay black; from here on they are yellow.
            glColor3f(1, 1, 0);
            glLineWidth(scaledSize(kYellowWireWidth));
        }
        glCallList(static_cast<GLuint>(30 * q[7] + ctx.fontListBase + 66));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(scaledSize(kBlackWireWidth));
        glPopMatrix();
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

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const size_t imageBytes = static_cast<size_t>(kFluidImageSize) * kFluidImageSize * 3;
    if (fluid.fluidImage.size() >= imageBytes)
        uploadImage(slotTexture(ctx, textureBase + 800), kFluidImageSize, kFluidImageSize,
                    fluid.fluidImage.data());
    reseedRandom(1000);
    glClearColor(0, 0, 0, 1);

    // Only the band is cleared and drawn.
    const int bandY = scaledPixels(kBandY);
    glScissor(0, bandY, scaledPixels(kSecondSequenceSide), scaledPixels(kBandTop) - bandY);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resetDrawState();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);

    glPushMatrix();
    glLoadIdentity();
    const Vec3 eye(0.5 * std::sin(0.2 * T), 0.6 * std::cos(0.26 * T), 0.6 * std::sin(-0.3 * T));
    gluLookAt(eye.x, eye.y, eye.z, 4, 0, 0, 0, 0.4 * std::sin(0.6 * T), 1);

    // Backdrop: the fluid image in green, added.
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    bindTextureSlot(ctx, textureBase + 800);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(4, 0, 0);
    glColor3f(static_cast<GLfloat>(0.08526 * k), static_cast<GLfloat>(0.735 * k), static_cast<GLfloat>(0.1372 * k));
    billboard(3, 3);
    glPopMatrix();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 0, 0);

    drawRibbon(eye, T);
    drawComb(eye, T);
    drawDepthStrokes(eye);
    glEnable(GL_CULL_FACE);
    glColor3f(0, 0, 0);
    drawWireLetters(ctx, T);

    // Soft grey spot over everything.
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    bindTextureSlot(ctx, textureBase + 13);
    glEnable(GL_TEXTURE_2D);
    glColor3f(0.3f, 0.3f, 0.3f);
    glTranslatef(4, 0, static_cast<GLfloat>(zs));
    billboard(2 * k, 2 * k);
    glPopMatrix();

    glPopMatrix();
    glPopAttrib();
    copyToTexture(slotTexture(ctx, textureBase + 200), scaledPixels(kSecondSequenceSide),
                  scaledPixels(kSecondSequenceSide));
    glDisable(GL_SCISSOR_TEST);
}
