/*
 * Checks evaluation of closed Catmull-Rom curves and their resampling to equal spacing, with plain
 * numbers and no GL. A curve of n points is a loop of n segments, and the parameter counts points
 * modulo n. Expected values come straight from the control points: whole parameters must return a
 * point itself, and half parameters are compared with the fixed weights in halfway. The evaluation
 * tests come first because the resampling tests build on the same halfway points. Short, empty and
 * inconsistent curves are covered as well, mostly by checking that outputs keep the values they
 * had before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/curve.h"

namespace {

// append keeps pointCount in step with the lists, so curves built here are consistent. The
// channels argument sets how many outputs evaluate fills.
Curve curveThrough(const std::vector<Vec3>& points, int channels = 3) {
    Curve c(channels);
    for (const Vec3& p : points) c.append(p);
    return c;
}

// Catmull-Rom halfway along the segment b..c: (-a + 9b + 9c - d) / 16.
Vec3 halfway(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    // The weights add up to 16 / 16, so evenly spaced points give the midpoint: for 0, 1, 2, 3 the
    // result is (0 + 9 + 18 - 3) / 16 = 1.5.
    return Vec3((-a.x + 9 * b.x + 9 * c.x - d.x) / 16, (-a.y + 9 * b.y + 9 * c.y - d.y) / 16,
                (-a.z + 9 * b.z + 9 * c.z - d.z) / 16);
}

void expectNear(const Vec3& got, const Vec3& want, double tolerance = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// No two points share an x, a y or a z, so a wrong neighbour or a wrong wrap shows up in the
// result.
const std::vector<Vec3> kHexagon = {Vec3(0, 0, 0), Vec3(2, 1, -1), Vec3(3, 4, 0.5),
                                    Vec3(1, 6, 2),  Vec3(-2, 5, 1), Vec3(-3, 2, -0.5)};

TEST(CurveEval, IntegerParametersHitTheControlPointsOnTheClosedLoop) {
    const Curve c = curveThrough(kHexagon);
    struct Case {
        double u;
        int point;
    };
    // Both branches: 3 is direct (2 < u < n - 2), the rest wrap.
    for (const Case k : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 0},
                         Case{13, 1}, Case{-1, 5}, Case{-6, 0}}) {
        // The comparison below is exact, with no tolerance: at a whole parameter the neighbours
        // must contribute nothing at all. Wrapping works in both directions: 13 = 2 · 6 + 1
        // reaches point 1, and -1 reaches point 5.
        Vec3 out;
        evalPos(c, k.u, out);
        SCOPED_TRACE(k.u);
        EXPECT_EQ(out.x, kHexagon[k.point].x);
        EXPECT_EQ(out.y, kHexagon[k.point].y);
        EXPECT_EQ(out.z, kHexagon[k.point].z);
    }
}

TEST(CurveEval, HalfwayPointsOnBothBranches) {
    const Curve c = curveThrough(kHexagon);
    const auto& P = kHexagon;
    struct Case {
        double u;
        Vec3 want;
    };
    // Each expected value names the points before, at both ends of and after the segment, modulo
    // 6. For u = 4.5 these are 3, 4, 5 and 6 mod 6 = 0.
    const Case cases[] = {
        {-0.5, halfway(P[4], P[5], P[0], P[1])},  // before the start: the segment from the last point to 0
        {0.5, halfway(P[5], P[0], P[1], P[2])},   // i = 0 takes its previous point from the wrap
        {2.5, halfway(P[1], P[2], P[3], P[4])},   // the direct rule
        {4.5, halfway(P[3], P[4], P[5], P[0])},   // i = n - 2
        {5.5, halfway(P[4], P[5], P[0], P[1])},   // i = n - 1
        {11.5, halfway(P[4], P[5], P[0], P[1])},  // one loop later
    };
    for (const Case& k : cases) {
        Vec3 out;
        evalPos(c, k.u, out);
        SCOPED_TRACE(k.u);
        expectNear(out, k.want);
    }
}

TEST(CurveEval, FourPointCurveAtOneAndAHalfTakesTheWrapBranchWithTheDirectResult) {
    const std::vector<Vec3> P = {Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(3, 2, 1), Vec3(4, 0, 1)};
    // With n = 4 the direct range 2 < u < n - 2 is empty, so each parameter takes the wrap branch.
    // At 1.5 the four points are 0, 1, 2, 3 in order, so no index really wraps.
    const Curve c = curveThrough(P);
    Vec3 out;
    evalPos(c, 1.5, out);
    expectNear(out, halfway(P[0], P[1], P[2], P[3]));
}

TEST(CurveEval, OutputTagsStayAsTheCallerSetThem) {
    const Curve c = curveThrough(kHexagon);
    // The evaluators write coordinates only; the tag belongs to the caller and must survive
    // whatever its value.
    for (int tag : {0, 1, 2}) {
        Vec3 out;
        out.tag = tag;
        evalPos(c, 2.25, out);
        EXPECT_EQ(out.tag, tag);
        Vec3 p, r, t;
        p.tag = tag;
        evaluate(c, 2.25, p, r, t);
        EXPECT_EQ(p.tag, tag);
    }
}

TEST(CurveEval, EvaluateFillsTheChannelsItCounts) {
    struct Case {
        int channels;
        bool radius, third;
    };
    for (const Case k : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        // The channels are offset by 10 and 20, so at u = 2 they give 2, 12 and 22 and a mix-up
        // between them would show. An output beyond the channel count keeps its -7.
        Curve c(k.channels);
        for (int i = 0; i < 5; ++i) {
            c.positionChannel.push_back(Vec3(i, 0, 0));
            c.radiusChannel.push_back(Vec3(10 + i, 0, 0));
            c.thirdChannel.push_back(Vec3(20 + i, 0, 0));
            ++c.pointCount;
        }
        const Vec3 untouched(-7, -7, -7);
        Vec3 p = untouched, r = untouched, t = untouched;
        evaluate(c, 2.0, p, r, t);
        SCOPED_TRACE(k.channels);
        EXPECT_EQ(p.x, 2.0);
        EXPECT_EQ(r.x, k.radius ? 12.0 : -7.0);
        EXPECT_EQ(t.x, k.third ? 22.0 : -7.0);
    }
}

// evaluate needs at least two points and otherwise writes nothing, whereas evalPos accepts a
// single point, as the next test shows.
TEST(CurveEval, FewerThanTwoPointsLeaveEvaluateOutputsUnchanged) {
    for (int points : {0, 1}) {
        Curve c;
        for (int i = 0; i < points; ++i) c.append(Vec3(5, 6, 7));
        Vec3 p(-1, -2, -3), r(-4, -5, -6), t(-7, -8, -9);
        evaluate(c, 0.5, p, r, t);
        EXPECT_EQ(p.x, -1.0);
        EXPECT_EQ(r.y, -5.0);
        EXPECT_EQ(t.z, -9.0);
    }
}

TEST(CurveEval, ShortCurvesWrapAroundThemselves) {
    // One point: the curve is that point. Two points: a closed loop between them whose
    // halfway points are the midpoint.
    const Curve one = curveThrough({Vec3(1, 2, 3)});
    // All four neighbours are the same point, and the weights add up to 1, so the parameter does
    // not matter.
    for (double u : {-0.5, 0.0, 0.25, 7.75}) {
        Vec3 out;
        evalPos(one, u, out);
        expectNear(out, Vec3(1, 2, 3));
    }
    const Curve two = curveThrough({Vec3(0, 0, 0), Vec3(4, 2, -2)});
    // The neighbours alternate between the two points. For u = 0.5 the x values are 4, 0, 4, 0,
    // which gives (-4 + 0 + 36 - 0) / 16 = 2.
    for (double u : {0.5, 1.5, -0.5}) {
        Vec3 out;
        evalPos(two, u, out);
        SCOPED_TRACE(u);
        expectNear(out, Vec3(2, 1, -1));
    }
    Vec3 end;
    evalPos(two, 1.0, end);
    expectNear(end, Vec3(4, 2, -2));
}

TEST(CurveEval, PointCountBeyondTheListsReadsNothing) {
    Curve c = curveThrough(kHexagon);
    c.pointCount = 9;  // the lists hold six
    Vec3 out(-1, -1, -1);
    // With a count of 9, u = 7.5 asks for points 6, 7, 8 and 0, and three of those are past the
    // end of the lists. evalPos must then leave the output alone.
    evalPos(c, 7.5, out);
    EXPECT_EQ(out.x, -1.0);
    Curve empty;
    // The output still holds -1 from before, so the check on y covers this call too.
    evalPos(empty, 0.0, out);
    EXPECT_EQ(out.y, -1.0);
}

double chord(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(CurveResample, SquareToEightEquallySpacedPoints) {
    const std::vector<Vec3> square = {Vec3(1, 1, 0), Vec3(-1, 1, 0), Vec3(-1, -1, 0), Vec3(1, -1, 0)};
    Curve c = curveThrough(square);
    // Lowered on purpose, so that the 3 expected after resample shows that the call sets the count
    // itself.
    c.channelCount = 1;
    resample(c, 8, 4);

    ASSERT_EQ(c.pointCount, 8);
    EXPECT_EQ(c.channelCount, 3);
    ASSERT_EQ(c.positionChannel.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.radiusChannel[i].x, c.positionChannel[i].x);
        EXPECT_EQ(c.thirdChannel[i].y, c.positionChannel[i].y);
    }
    // By symmetry the eight points are the corners and the halfway points of the rounded loop.
    EXPECT_EQ(c.positionChannel[0].x, 1.0);
    EXPECT_EQ(c.positionChannel[0].y, 1.0);
    expectNear(c.positionChannel[2], square[1], 1e-9);
    // Eight points on four equal segments make two per segment: even indices are the corners and
    // odd ones the halfway points.
    expectNear(c.positionChannel[1], halfway(square[3], square[0], square[1], square[2]), 1e-9);
    // The closing chord from the last point to the first is the reference, so the check also
    // covers the gap where the loop closes.
    const double first = chord(c.positionChannel[7], c.positionChannel[0]);
    for (int i = 0; i + 1 < 8; ++i) EXPECT_NEAR(chord(c.positionChannel[i], c.positionChannel[i + 1]), first, 1e-9);
}

TEST(CurveResample, EvenSpacingOnAnUnevenLoop) {
    // A long thin rectangle: equal parameter steps differ in length about sixfold, arc-length
    // steps hardly (the chords cut the rounded corners a little).
    Curve c = curveThrough({Vec3(0, 0, 0), Vec3(6, 0, 0), Vec3(6, 1, 0), Vec3(0, 1, 0)});
    resample(c, 40, 16);
    ASSERT_EQ(c.pointCount, 40);
    double lo = 1e9, hi = 0;
    for (int i = 0; i < 40; ++i) {
        // The modulo adds the chord from point 39 back to point 0, since the points are spread
        // over the closed loop.
        const double d = chord(c.positionChannel[i], c.positionChannel[(i + 1) % 40]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_LT(hi / lo, 1.12);
}

TEST(CurveResample, SixteenToOneHundredThirty) {
    Curve c;
    for (int i = 0; i < 16; ++i) c.append(Vec3(std::cos(i * 0.4), std::sin(i * 0.4), 0.1 * i));
    // The output may have far more points than the input. The first control point, with cos 0 = 1,
    // must come through exactly.
    resample(c, 130, 2);
    EXPECT_EQ(c.pointCount, 130);
    EXPECT_EQ(c.positionChannel.size(), 130u);
    EXPECT_EQ(c.positionChannel[0].x, 1.0);
}

TEST(CurveResample, NothingToMeasureLeavesTheCurve) {
    Curve c = curveThrough(kHexagon);
    // With a last argument of 0 there is no length to divide, so the six points stay instead of
    // becoming ten. The empty curve below is left alone in the same way.
    resample(c, 10, 0);
    EXPECT_EQ(c.pointCount, 6);
    Curve empty;
    resample(empty, 10, 4);
    EXPECT_EQ(empty.pointCount, 0);
}

TEST(CurveRecord, ClearResetsCounts) {
    Curve c = curveThrough(kHexagon, 1);
    c.clear();
    EXPECT_EQ(c.pointCount, 0);
    // The curve was built with one channel, so clear goes back to 3 and does not keep the
    // constructor's value.
    EXPECT_EQ(c.channelCount, 3);
    EXPECT_TRUE(c.positionChannel.empty());
    EXPECT_TRUE(c.radiusChannel.empty());
    EXPECT_TRUE(c.thirdChannel.empty());
}

}  // namespace
