/*
 * Draws tubes, ribbons and beams from small synthetic curves and checks the emitted geometry in
 * object coordinates. The tests apply kView before drawing, since its objectX, objectY and objectZ
 * undo exactly that projection and viewport. The draw call then runs inside captureFeedback, and
 * the captured polygons are read through allVertices, triangleCount or keys. Sizes are compared as
 * triangles rather than polygons, so a quad reported whole counts the same as one reported in two
 * halves. Several tests also check the state that a call leaves on the curve or in GL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "math/curve.h"
#include "math/feedback_capture.h"
#include "support/gl_fixture.h"

namespace {

using CurveDrawGL = GlTest;

// Maps object coordinates -10..10 to the whole viewport on each axis: x = 4 lands at window x =
// 560, and objectX gives (560 / 800 · 2 - 1) · 10 = 4 back. Geometry outside that cube would be
// clipped and yield other vertices, so the test shapes stay well within it.
constexpr OrthoView kView{10.0, 800, 600};
// Window coordinates are floats on an 800-pixel grid over 20 units.
constexpr double kTolerance = 2e-3;

// Evenly spaced points on the x axis with tube radius 0.5: every segment whose neighbours
// are on the line is the straight line itself (u = x).
Curve straightLine(int points, const Vec3& direction = Vec3(1, 0, 0)) {
    // The channels are filled directly because the radius differs from the position. pointCount is
    // a separate counter that a push_back does not touch, so it is raised by hand in the same
    // loop.
    Curve c;
    for (int i = 0; i < points; ++i) {
        c.positionChannel.push_back(Vec3(direction.x * i, direction.y * i, direction.z * i));
        c.radiusChannel.push_back(Vec3(0.5, 0, 0));
        c.thirdChannel.push_back(Vec3(0, 0, 0));
        ++c.pointCount;
    }
    return c;
}

std::vector<FeedbackVertex> allVertices(const FeedbackCapture& capture) {
    std::vector<FeedbackVertex> out;
    for (const auto& polygon : capture.polygons) out.insert(out.end(), polygon.begin(), polygon.end());
    return out;
}

// A polygon of n vertices counts as n - 2 triangles: a whole quad gives 2, and two separate
// triangles give 1 + 1.
int triangleCount(const FeedbackCapture& capture) {
    int n = 0;
    for (const auto& polygon : capture.polygons) n += static_cast<int>(polygon.size()) - 2;
    return n;
}

TEST_F(CurveDrawGL, TubeEmitsTwoTrianglesPerSidePerSegment) {
    kView.apply();
    for (int sides : {3, 5, 8}) {
        Curve c = straightLine(8);
        const FeedbackCapture capture = captureFeedback([&] { tube(c, Vec3(0, 1, 0), 2.0, 5.5, 3, sides); });
        // An overflowed capture comes back without polygons, so this check must precede the count,
        // or the failure would look like missing geometry.
        ASSERT_FALSE(capture.overflowed);
        EXPECT_EQ(capture.otherTokens, 0);
        // sides + 1 pairs of vertices per strip: 2·sides + 2 vertices, 2·sides triangles.
        EXPECT_EQ(triangleCount(capture), 3 * 2 * sides) << sides << " sides";
        // tube leaves the channel count at 2 on the caller's curve, so a later evaluate on it
        // fills position and radius but not the third output.
        EXPECT_EQ(c.channelCount, 2);
    }
}

TEST_F(CurveDrawGL, TubeRingsLieOnTheCylinderAndTheLastSegmentEndsAtTheFraction) {
    kView.apply();
    Curve c = straightLine(8);
    const FeedbackCapture capture = captureFeedback([&] { tube(c, Vec3(0, 1, 0), 2.0, 5.5, 3, 6); });
    std::set<double> ringsAt;
    for (const FeedbackVertex& v : allVertices(capture)) {
        const double x = kView.objectX(v), y = kView.objectY(v), z = kView.objectZ(v);
        EXPECT_NEAR(std::hypot(y, z), 0.5, kTolerance);
        // Rounding to hundredths merges vertices of one ring whose x differs by float noise;
        // otherwise each tiny difference would be its own entry in the set.
        ringsAt.insert(std::round(x * 100) / 100);
    }
    // Segments 2..3, 3..4 and the half segment 4..4.5.
    EXPECT_EQ(ringsAt, (std::set<double>{2.0, 3.0, 4.0, 4.5}));
}

TEST_F(CurveDrawGL, TubeWithWholeEndClosesWithADiscAtTheLastSegmentStart) {
    kView.apply();
    Curve c = straightLine(8);
    // The end 5.0 has no fraction, so the last segment has no length. Its triangles are still
    // emitted, which is why the count stays 3 · 2 · 6 = 36.
    const FeedbackCapture capture = captureFeedback([&] { tube(c, Vec3(0, 1, 0), 2.0, 5.0, 3, 6); });
    ASSERT_EQ(triangleCount(capture), 36);
    // The third strip: both of its rings sit at x = 4, one of them shrunk to the centre.
    bool centreSeen = false;
    // Skips the first two strips: 2 segments · 6 sides · 2 triangles = 24 polygons. The index
    // relies on one polygon per triangle; with whole quads there would be only 18 polygons, the
    // loop would not run and centreSeen would stay false.
    for (size_t k = 2 * 12; k < capture.polygons.size(); ++k) {
        for (const FeedbackVertex& v : capture.polygons[k]) {
            EXPECT_NEAR(kView.objectX(v), 4.0, kTolerance);
            const double radius = std::hypot(kView.objectY(v), kView.objectZ(v));
            EXPECT_TRUE(std::fabs(radius) < kTolerance || std::fabs(radius - 0.5) < kTolerance) << radius;
            centreSeen = centreSeen || std::fabs(radius) < kTolerance;
        }
    }
    EXPECT_TRUE(centreSeen);
}

TEST_F(CurveDrawGL, TubeAlongItsUpVectorShrinksToTheAxis) {
    // Tangent parallel to up: the side vector is too short to normalise and becomes zero.
    kView.apply();
    // This line runs along the y axis, where x and z are 0, so a tube without width shows as
    // vertices with x = z = 0.
    Curve c = straightLine(8, Vec3(0, 1, 0));
    const FeedbackCapture capture = captureFeedback([&] { tube(c, Vec3(0, 1, 0), 2.0, 4.0, 2, 4); });
    for (const FeedbackVertex& v : allVertices(capture)) {
        EXPECT_NEAR(kView.objectX(v), 0.0, kTolerance);
        EXPECT_NEAR(kView.objectZ(v), 0.0, kTolerance);
    }
}

TEST_F(CurveDrawGL, TubeWithoutSegmentsDrawsNothing) {
    kView.apply();
    Curve c = straightLine(8);
    // The curve and the range are the ones that draw a tube above, so the empty result comes from
    // the segment count alone, zero or negative.
    for (int segments : {0, -2}) {
        const FeedbackCapture capture = captureFeedback([&] { tube(c, Vec3(0, 1, 0), 2.0, 5.5, segments, 6); });
        EXPECT_TRUE(capture.polygons.empty());
    }
}

TEST_F(CurveDrawGL, RibbonFacesTheEyeAndRunsFromOneToBeforeTheEnd) {
    kView.apply();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    struct Case {
        Vec3 eye;
        int sideAxis;  // 1: the ribbon spreads along y, 2: along z
    };
    // The ribbon spreads at right angles to both the line and the direction to the eye. The line
    // runs along x, so an eye off in z gives a spread along y, and an eye off in y gives one along
    // z.
    for (const Case k : {Case{Vec3(4, 0, 10), 1}, Case{Vec3(4, -10, 0), 2}}) {
        Curve c = straightLine(10);
        const int steps = 14;
        const FeedbackCapture capture = captureFeedback([&] { ribbon(k.eye, c, steps, 0.25, texture); });
        EXPECT_EQ(c.channelCount, 1);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), texture);
        // 14 pairs: 13 quads of two triangles.
        EXPECT_EQ(triangleCount(capture), 26);
        // Feedback repeats a vertex for each triangle that shares it, so a set collects the
        // distinct steps. They are 0 to 13, and the last lies at x = 1 + 13 · 0.5 = 7.5.
        std::set<long> stepsSeen;
        for (const FeedbackVertex& v : allVertices(capture)) {
            const double x = kView.objectX(v);
            const double across = k.sideAxis == 1 ? kView.objectY(v) : kView.objectZ(v);
            const double other = k.sideAxis == 1 ? kView.objectZ(v) : kView.objectY(v);
            EXPECT_NEAR(std::fabs(across), 0.25, kTolerance);
            EXPECT_NEAR(other, 0.0, kTolerance);
            // u = 1 + i·(10 - 3)/14 along the line, texture row i/14.
            const double i = (x - 1.0) * steps / 7.0;
            EXPECT_NEAR(i, std::round(i), 1e-2);
            EXPECT_NEAR(v.t, std::round(i) / steps, 1e-5);
            stepsSeen.insert(std::lround(i));
            // Column 0 on one side, 1 on the other.
            EXPECT_TRUE(v.s == 0.0f || v.s == 1.0f);
        }
        EXPECT_EQ(stepsSeen.size(), static_cast<size_t>(steps));
        EXPECT_EQ(*stepsSeen.begin(), 0);
        EXPECT_EQ(*stepsSeen.rbegin(), steps - 1);
    }
    glDeleteTextures(1, &texture);
}

// A vertex rounded to whole numbers, so that float noise cannot keep equal corners apart. The
// defaulted comparison orders by x, y, z, s, t in turn, which is what std::set needs.
struct VertexKey {
    long x, y, z, s, t;
    auto operator<=>(const VertexKey&) const = default;
};

// Positions are kept in hundredths, so -100 means -1.0. Texture coordinates are rounded to whole
// numbers, which suits only shapes whose corners carry 0 or 1.
std::set<VertexKey> keys(const FeedbackCapture& capture) {
    std::set<VertexKey> out;
    for (const FeedbackVertex& v : allVertices(capture)) {
        out.insert({std::lround(kView.objectX(v) * 100), std::lround(kView.objectY(v) * 100),
                    std::lround(kView.objectZ(v) * 100), std::lround(v.s), std::lround(v.t)});
    }
    return out;
}

TEST_F(CurveDrawGL, BeamIsFourWidthsWideAtItsStartAndPointedAtItsEnd) {
    kView.apply();
    const Vec3 eye(0.5, 0, 5), start(0, 0, 0), end(1, 0, 0);
    const FeedbackCapture own = captureFeedback([&] { beam(1, eye, start, end, 0.5); });
    // Normal of the plane through eye and segment is -y: the quad spreads along y at the start.
    const std::set<VertexKey> want = {{0, -100, 0, 0, 0}, {0, 100, 0, 1, 0}, {100, 0, 0, 1, 1}};
    const std::set<VertexKey> got = keys(own);
    // Only the listed corners are required: an extra key, such as the tip with s = 0, does not
    // fail the test. The start runs from y = -1 to 1, which is 4 · 0.5.
    for (const VertexKey& k : want) EXPECT_TRUE(got.count(k)) << k.x << " " << k.y << " " << k.s << k.t;

    // Flag 0 adds to the caller's open quad list.
    const FeedbackCapture shared = captureFeedback([&] {
        glBegin(GL_QUADS);
        beam(0, eye, start, end, 0.5);
        beam(0, eye, Vec3(0, 0, 2), Vec3(1, 0, 2), 0.5);
        glEnd();
    });
    // The count is compared with that of a single beam because two corners of the quad meet at the
    // tip, and the test leaves open how many triangles such a quad yields.
    EXPECT_EQ(triangleCount(shared), 2 * triangleCount(own));
}

TEST_F(CurveDrawGL, BeamInLineWithTheEyeHasNoWidth) {
    kView.apply();
    // Eye, start and end all lie on the x axis, so they span no plane and there is no normal to
    // spread the quad along.
    const FeedbackCapture capture =
        captureFeedback([&] { beam(1, Vec3(-3, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0), 0.5); });
    for (const FeedbackVertex& v : allVertices(capture)) {
        EXPECT_NEAR(kView.objectY(v), 0.0, kTolerance);
        EXPECT_NEAR(kView.objectZ(v), 0.0, kTolerance);
    }
}

}  // namespace
