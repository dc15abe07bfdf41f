// Stand-in for the main scene until its blocks exist: the frame set-up of the routine (the
// visibility test, the clear colour, the camera track and fovOffset) and the ground's
// triangulation as a wire frame, so the frame pipeline has a picture to carry.

#include <GL/gl.h>

#include <cmath>

#include "math/scalar.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "show/main_demo.h"

namespace {

// The rows run from top to bottom and each one that applies overwrites the ones before it, so
// their order is part of the result: at T = 60 the rows for 35 and 53 both run and the 53 one
// stands. fovOffset is written by the 35 and 99 rows alone. Up to T = 35 it keeps the value ctx
// came in with.
void setCamera(RenderContext& ctx, double T) {
    using std::cos;
    using std::sin;
    ctx.cameraEye = Vec3(1.5 * sin(0.1 * T), 1.5 * cos(0.1 * T), 5.5 - 0.14 * T);
    ctx.cameraCenter = Vec3(0.2 * sin(0.21 * T), 0.2 * cos(0.28 * T), -0.133);
    ctx.cameraUp = Vec3(0, 0, 1);
    // cameraCenter is not set here, so the wandering centre computed above stays in force until T
    // = 53.
    if (T > 35) {
        ctx.cameraEye = Vec3(0.5 * sin(0.1 * T), 0.5 * cos(0.1 * T), 3 - 0.13 * (T - 35));
        ctx.cameraUp = Vec3(0.3, 1, 0);
        ctx.fovOffset = 0;
    }
    if (T > 53) {
        ctx.cameraEye = Vec3(1.3 * sin(-0.14 * T), 1.3 * cos(-0.14 * T), 0.5);
        ctx.cameraCenter = Vec3(0.4 * cos(0.51 * T), 0.3 * cos(0.68 * T), 0.4 * sin(0.4 * T) + 0.533);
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
        ctx.cameraEye = Vec3(1.6 * sin(a), 1.6 * cos(a), -0.46);
        ctx.cameraCenter = Vec3(0, 0, 4 / (50 * s + 1) + 2.5 - 18 * s);
        ctx.cameraUp = Vec3(0, 0, 1);
        // Starts near -40 and dies away: -20 at T = 101.5, about -3.6 at T = 124. The later rows
        // leave it alone, so it goes on shrinking to the end.
        ctx.fovOffset = -40 / (0.4 * (T - 99) + 1);
    }
    if (T > 124) {
        const double s = 0.01 * (T - 124);
        ctx.cameraEye = Vec3(0, 10 * s - 3.5, -0.3);
        ctx.cameraCenter = Vec3(sin(0.4 * T), cos(0.54 * T) + 4, sin(0.5 * T) - (s + 1.3));
        ctx.cameraUp = Vec3(0, 0, 1);
    }
    if (T > 153) {
        const double u = 0.028 * (T - 153);
        // c1 ramps from T = 172 and c2 from T = 170. Squaring them makes both moves start gently.
        const double c1 = clamp(0.145 * (T - 172), 0, 1);
        const double c2 = clamp(0.3 * (T - 170), 0, 1);
        const double q1 = c1 * c1;
        const double q2 = c2 * c2;
        ctx.cameraEye = Vec3(0, 10 * u, -q1 - 0.3);
        ctx.cameraCenter = Vec3(sin(0.4 * T), cos(0.54 * T) - 8, sin(0.5 * T) + 3 * q2 + 6 * q1 - 3.9 - u);
        ctx.cameraUp = Vec3(0.2 * sin(0.23 * T), 0, 1);
    }
    // Eye and centre share x and y, so the view runs straight along z. The up vector has to lie
    // across that axis; (0, 0, 1) would leave the view without a defined roll.
    if (T > 177) {
        ctx.cameraEye = Vec3(0, 0.06 * (T - 177), -2.3);
        ctx.cameraCenter = Vec3(0, 0.06 * (T - 177), 0);
        ctx.cameraUp = Vec3(1, 0, 0);
    }
}

}  // namespace

// Returning on a negligible visibility comes before any GL call, so the matrix stack stays
// balanced. Past that point the two pushes are undone by the two pops at the end.
void MainDemo::renderMainScene(RenderContext& ctx, const double& visibility, const double& T) {
    if (visibility < 1e-6) return;
    resetDrawState();
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    resetDrawState();
    ctx.disableProfiles();
    glPushMatrix();

    // g is 0.2 at T = 0, giving a clear colour of (0, 0.25, 0.36), and has fallen to about 0.02 by
    // T = 3.
    const double g = 0.2 / (0.9 * T * T + 1);
    if (T > 153) {
        glClearColor(0.2f, 0.25f, 0.36f, 0.0f);
    } else {
        glClearColor(0.0f, static_cast<float>(0.05 + g), static_cast<float>(0.16 + g), 0.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    setCamera(ctx, T);
    ctx.applyCamera();

    glDisable(GL_CULL_FACE);
    glColor3f(0.7f, 0.85f, 1.0f);
    glBegin(GL_LINES);
    for (int t = 0; t < meshTriangleCount; ++t) {
        const MeshTriangle& tri = meshTriangles[static_cast<size_t>(t)];
        const int corners[3] = {tri.p1, tri.p2, tri.p3};
        // For e = 2 the index wraps to 0, which closes the triangle from p3 back to p1. An edge
        // shared by two triangles is drawn twice.
        for (int e = 0; e < 3; ++e) {
            const MeshPoint& a = meshPoints[static_cast<size_t>(corners[e])];
            const MeshPoint& b = meshPoints[static_cast<size_t>(corners[(e + 1) % 3])];
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
        }
    }
    glEnd();

    glPopMatrix();
    glPopMatrix();
}
