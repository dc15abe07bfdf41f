/*
 * Draws billboard quads through OpenGL and checks what comes out: captured feedback vertices in
 * most tests, framebuffer pixels in the last. The texture tests draw in an orthographic view,
 * reduce the capture to distinct corners and look each one up by position to compare its texture
 * coordinates. The direction test compares window coordinates of one rotated quad seen in
 * perspective from several eyes. The draws depend on the GL matrices in force, so a view is set
 * before each of them.
 */
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/billboard.h"
#include "math/feedback_capture.h"
#include "math/scalar.h"
#include "render/render_context.h"
#include "math/screen_billboard.h"
#include "support/gl_fixture.h"

namespace {

using BillboardGL = GlTest;

// Serves both ways: apply sets the view before a draw, and objectX and objectY bring captured
// vertices back to the units in which the quad sizes are given.
constexpr OrthoView kView{4.0, 800, 600};

struct Corner {
    double x, y;  // object coordinates in the ortho view
    float s, t;
};

// The emitted corners, one per distinct position, in the order first seen.
std::vector<Corner> corners(const FeedbackCapture& capture) {
    std::vector<Corner> out;
    for (const auto& polygon : capture.polygons) {
        for (const FeedbackVertex& v : polygon) {
            const Corner c{kView.objectX(v), kView.objectY(v), v.s, v.t};
            // Polygons that share an edge repeat its corners; a quad split into two triangles has
            // six vertices but four positions. The tolerance absorbs rounding on the way through
            // window coordinates.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const Corner& o) {
                return std::fabs(o.x - c.x) < 1e-3 && std::fabs(o.y - c.y) < 1e-3;
            });
            if (!seen) out.push_back(c);
        }
    }
    return out;
}

// The result points into the vector passed in, so that vector must outlive it. Null means no
// corner lies within 0.001 on both axes.
const Corner* cornerAt(const std::vector<Corner>& all, double x, double y) {
    for (const Corner& c : all)
        if (std::fabs(c.x - x) < 1e-3 && std::fabs(c.y - y) < 1e-3) return &c;
    return nullptr;
}

void expectTextureCorners(const FeedbackCapture& capture, double sx, double sy, float su, float sv) {
    const std::vector<Corner> all = corners(capture);
    // Exactly four corners, together with the four distinct positions found below, rules out a
    // stray one. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(all.size(), 4u);
    struct Want {
        double x, y;
        float s, t;
    };
    for (const Want w : {Want{-sx, -sy, 0, 0}, Want{sx, -sy, su, 0}, Want{sx, sy, su, sv}, Want{-sx, sy, 0, sv}}) {
        const Corner* c = cornerAt(all, w.x, w.y);
        ASSERT_NE(c, nullptr) << w.x << "," << w.y;
        EXPECT_FLOAT_EQ(c->s, w.s);
        EXPECT_FLOAT_EQ(c->t, w.t);
    }
}

TEST_F(BillboardGL, TextureRangesOfTheFourQuads) {
    kView.apply();
    expectTextureCorners(captureFeedback([] { billboardRotated(0.0, 1.5, 0.5); }), 1.5, 0.5, 1, 1);
    kView.apply();
    expectTextureCorners(captureFeedback([] { billboardTiled(0.0, 1.5, 0.5); }), 1.5, 0.5, 2, 2);
    kView.apply();
    expectTextureCorners(captureFeedback([] { billboard(1.5, 0.5); }), 1.5, 0.5, 1, 1);
}

TEST_F(BillboardGL, ScreenQuadUsesThePictureCornerOfTheTexture) {
    // A global that other code may read, so it is put back after the loop. Failures inside
    // expectTextureCorners do not skip that.
    const int32_t savedMode = gDisplayMode;
    struct Case {
        int mode, width;
        float su, sv;
    };
    // The fractions equal picture sizes over 1024: 800 / 1024 = 0.78125 and 600 / 1024 =
    // 0.5859375. In mode 2 the widths 639 and 640 pin where the result switches; in mode -1 it
    // varies with the width.
    const Case cases[] = {
        {2, 639, 1, 1},           {2, 640, 0.78125f, 0.5859375f}, {2, 800, 0.78125f, 0.5859375f},
        {2, 512, 1, 1},           {-1, 640, 0.625f, 0.46875f},    {-1, 800, 0.78125f, 0.5859375f},
        {-1, 1024, 1, 1},         {1, 1000, 0.625f, 0.46875f},    {3, 640, 0.3125f, 0.234375f},
        {0, 800, 1, 1},
    };
    for (const Case& k : cases) {
        gDisplayMode = k.mode;
        kView.apply();
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " width " << k.width);
        expectTextureCorners(captureFeedback([&] { billboardScreen(k.width, 0.0, 1.0, 1.0); }), 1, 1, k.su, k.sv);
    }
    gDisplayMode = savedMode;
}

TEST_F(BillboardGL, ScaleBeforeRotationStretchesAlongTheScreenAxes) {
    kView.apply();
    // 90°: corner (1,-1) turns to (1,1), then the scale (2,1) stretches it to (2,1).
    const std::vector<Corner> all = corners(captureFeedback([] { billboardRotated(90.0, 2.0, 1.0); }));
    ASSERT_EQ(all.size(), 4u);
    const Corner* c = cornerAt(all, 2.0, 1.0);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->s, 1.0f);
    EXPECT_FLOAT_EQ(c->t, 0.0f);
    // The opposite order would turn (2,-1) into (1,2), leaving corners with |x| = 1 and |y| = 2.
    for (const Corner& k : all) {
        EXPECT_NEAR(std::fabs(k.x), 2.0, 1e-3);
        EXPECT_NEAR(std::fabs(k.y), 1.0, 1e-3);
    }
}

// A 60° vertical field of view, 4:3, on the whole 800x600 viewport.
void viewSixtyDegrees() {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half the field is 30°, or pi / 6, so at the near distance 0.1 h is about 0.0577 and w about
    // 0.0770.
    const double h = 0.1 * std::tan(kPi / 6.0), w = h * 800.0 / 600.0;
    glFrustum(-w, w, -h, h, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Window-space corners of a rotated billboard at the origin seen from eye.
std::vector<FeedbackVertex> seenFrom(double ex, double ey, double ez, double ux, double uy, double uz) {
    // Also resets the modelview matrix; gluLookAt multiplies onto it, so without this successive
    // eyes would pile up.
    viewSixtyDegrees();
    gluLookAt(ex, ey, ez, 0, 0, 0, ux, uy, uz);
    std::vector<FeedbackVertex> out;
    const FeedbackCapture capture = captureFeedback([] { billboardRotated(30.0, 1.2, 0.7); });
    for (const auto& polygon : capture.polygons) out.insert(out.end(), polygon.begin(), polygon.end());
    return out;
}

TEST_F(BillboardGL, SameScreenAreaFromEveryDirection) {
    const std::vector<FeedbackVertex> reference = seenFrom(0, 0, 5, 0, 1, 0);
    ASSERT_FALSE(reference.empty());
    struct Eye {
        double x, y, z, ux, uy, uz;
    };
    // Gives (d, d, -d) a length of 5. The eyes all sit 5 from the origin, so perspective size is
    // equal, and no up vector is parallel to its line of sight, which gluLookAt needs.
    const double d = 5.0 / std::sqrt(3.0);
    for (const Eye e : {Eye{5, 0, 0, 0, 1, 0}, Eye{0, -5, 0, 0, 0, 1}, Eye{d, d, -d, 1, 0, 0},
                        Eye{0, 0, -5, 0.3, 1, 0}, Eye{-3, 4, 0, 0, 0, -1}}) {
        const std::vector<FeedbackVertex> seen = seenFrom(e.x, e.y, e.z, e.ux, e.uy, e.uz);
        ASSERT_EQ(seen.size(), reference.size());
        for (size_t k = 0; k < seen.size(); ++k) {
            // Vertices are compared by index, so the emission order must match too. x and y are in
            // pixels, while z is a depth between 0 and 1 and needs a far tighter bound.
            EXPECT_NEAR(seen[k].x, reference[k].x, 1e-2);
            EXPECT_NEAR(seen[k].y, reference[k].y, 1e-2);
            EXPECT_NEAR(seen[k].z, reference[k].z, 1e-5);
        }
    }
}

TEST_F(BillboardGL, CoversPixelsAroundTheProjectedOrigin) {
    // The quad drawn after a look-at from an oblique direction, read back from the framebuffer.
    viewSixtyDegrees();
    gluLookAt(3, 4, 0, 0, 0, 0, 0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    // Only the colour buffer is cleared, so old depth values must not be able to reject the quad.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    billboard(1.0, 1.0);
    std::vector<unsigned char> pixels(800 * 600 * 4);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // At distance 5 with a 60° field the half-height 1 spans 300·1/(5·tan 30°) ≈ 104 pixels.
    int lit = 0;
    for (size_t k = 0; k < pixels.size(); k += 4) lit += pixels[k] > 128;
    // The side is about 207.8 pixels, so some 43200 should be lit; 3% allows for edge pixels.
    const double side = 2.0 * 300.0 / (5.0 * std::tan(kPi / 6.0));
    EXPECT_NEAR(lit, side * side, 0.03 * side * side);
    // Row 300, column 400 is the viewport's centre; the area alone would also fit a quad drawn
    // elsewhere.
    EXPECT_GT(pixels[(300 * 800 + 400) * 4], 128);
}

}  // namespace
