/*
 * Evaluates closed curves through control points as Catmull-Rom splines, draws tubes and ribbons
 * along them, and draws straight beams. The whole part of a parameter picks a point and the
 * fraction the way to the next; locate turns it into four neighbour indices, which interpolate
 * blends for evalPos and evaluate. Both tube and ribbon set the curve's channelCount before
 * evaluating and leave it changed, so later evaluate calls on the same curve see that setting.
 */
#include "math/curve.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw/quad_triangles.h"

// Index rule for short curves: every neighbour index is finally reduced modulo the point
// count. For curves of three or more points the reduction changes nothing (the indices are
// already in range); a curve of one or two points wraps around itself instead of naming a
// point it does not have. A curve whose lists hold fewer entries than pointCount is not
// read at all (the outputs stay as they were), so no evaluation reads past a list.

void Curve::clear() {
    positionChannel.clear();
    positionChannel.shrink_to_fit();
    radiusChannel.clear();
    radiusChannel.shrink_to_fit();
    thirdChannel.clear();
    thirdChannel.shrink_to_fit();
    channelCount = 3;
    pointCount = 0;
}

// The point goes into all three channels so that their lists stay as long as pointCount, which
// evaluation checks; radius and third start as copies of the position.
void Curve::append(const Vec3& p) {
    positionChannel.push_back(p);
    radiusChannel.push_back(p);
    thirdChannel.push_back(p);
    ++pointCount;
}

namespace {

struct Segment {
    int a, b, c, d;  // the point before, the segment's two ends, the point after
    double t;
};

// Non-negative remainder of a whole number, also for the parameters below -10000·n.
int wrapIndex(double k, int n) {
    // fmod keeps the sign of k: -1 with n = 5 stays -1, and adding n makes it 4.
    double r = std::fmod(k, static_cast<double>(n));
    if (r < 0.0) r += n;
    const int i = static_cast<int>(r);
    return i < n ? i : 0;
}

// Neighbour indices and the fraction along the segment for parameter u; n >= 1.
Segment locate(double u, int n) {
    Segment s{};
    // Here no neighbour can wrap, so truncation is enough: u = 3.25 with n = 8 gives points 2, 3,
    // 4, 5 and t = 0.25.
    if (2.0 < u && u < n - 2.0) {
        const int i = static_cast<int>(u);
        s = {i - 1, i, i + 1, i + 2, u - i};
    } else {
        // Whole turns are added so that moderately negative parameters truncate downwards: u =
        // -0.5 with n = 5 becomes 49999.5, giving i = 4 and t = 0.5.
        const double w = u + 10000.0 * n;
        // A NaN or infinite parameter lands on point 0, since it cannot be converted to an index.
        if (!std::isfinite(w)) return {0, 0, 0, 0, 0.0};
        const double k = std::trunc(w);
        const int i = wrapIndex(k, n);
        s.t = w - k;
        if (0 < i && i < n - 2) {
            s = {i - 1, i, i + 1, i + 2, s.t};
        } else if (i == 0) {
            s = {wrapIndex(k - 1.0, n), 0, 1, 2, s.t};
        } else {
            // i is n - 2 or n - 1 here, so the later neighbours can pass the end: i = 4 with n = 5
            // gives 3, 4, 5, 6, which the loop below turns into 3, 4, 0, 1.
            s = {i - 1, i, i + 1, i + 2, s.t};
        }
    }
    // In range already for n >= 3; the wrap for one- and two-point curves.
    for (int* index : {&s.a, &s.b, &s.c, &s.d}) {
        if (*index >= n || *index < 0) *index = ((*index % n) + n) % n;
    }
    return s;
}

// Cubic from pb at t = 0 to pc at t = 1. The slope at each end is half the difference of its two
// neighbours, so adjoining segments meet without a kink.
double catmullRom(double pa, double pb, double pc, double pd, double t) {
    const double m1 = (pc - pa) * 0.5;
    const double m2 = (pd - pb) * 0.5;
    return pb + m1 * t + t * t * ((3.0 * pc - 3.0 * pb - 2.0 * m1 - m2) + t * (2.0 * pb - 2.0 * pc + m1 + m2));
}

void interpolate(const std::vector<Vec3>& p, const Segment& s, Vec3& out) {
    const Vec3 &A = p[static_cast<size_t>(s.a)], &B = p[static_cast<size_t>(s.b)];
    const Vec3 &C = p[static_cast<size_t>(s.c)], &D = p[static_cast<size_t>(s.d)];
    out.x = catmullRom(A.x, B.x, C.x, D.x, s.t);
    out.y = catmullRom(A.y, B.y, C.y, D.y, s.t);
    out.z = catmullRom(A.z, B.z, C.z, D.z, s.t);
}

bool holds(const std::vector<Vec3>& channel, int n) { return channel.size() >= static_cast<size_t>(n); }

double distance(const Vec3& a, const Vec3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void evalPos(const Curve& curve, double u, Vec3& out) {
    const int n = curve.pointCount;
    if (n < 1 || !holds(curve.positionChannel, n)) return;
    interpolate(curve.positionChannel, locate(u, n), out);
}

void evaluate(const Curve& curve, double u, Vec3& position, Vec3& radius, Vec3& third) {
    const int n = curve.pointCount;
    // Needs two points where evalPos accepts one. The outputs keep the caller's values on an early
    // return, and so does each channel that is switched off or too short.
    if (n < 2 || !holds(curve.positionChannel, n)) return;
    const Segment s = locate(u, n);
    interpolate(curve.positionChannel, s, position);
    if (curve.channelCount > 2 && holds(curve.thirdChannel, n)) interpolate(curve.thirdChannel, s, third);
    if (curve.channelCount > 1 && holds(curve.radiusChannel, n)) interpolate(curve.radiusChannel, s, radius);
}

void resample(Curve& curve, int n, int stepsPerSegment) {
    const int a = stepsPerSegment;
    const int oldCount = curve.pointCount;
    // Nothing to measure: the curve stays as it is.
    if (a < 1 || oldCount < 1 || !holds(curve.positionChannel, oldCount)) return;

    // One segment per point, so the closing stretch from the last point back to the first is
    // measured too: 4 points at 10 steps give 40 intervals.
    const int intervals = a * oldCount;
    std::vector<double> length(static_cast<size_t>(intervals) + 1);
    length[0] = 0.0;
    for (int i = 0; i < intervals; ++i) {
        Vec3 p, q;
        evalPos(curve, static_cast<double>(i) / a, p);
        evalPos(curve, static_cast<double>(i + 1) / a, q);
        length[static_cast<size_t>(i) + 1] = length[static_cast<size_t>(i)] + distance(p, q);
    }
    const double total = length[static_cast<size_t>(intervals)];

    std::vector<Vec3> spaced;
    spaced.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i) {
        // Dividing by n leaves out the end of the loop, which is the first point again: a total of
        // 20 with n = 8 gives 0, 2.5 and so on up to 17.5.
        const double m = (static_cast<double>(i) / n) * total;
        int j = 0;
        while (j < intervals - 1 && !(length[static_cast<size_t>(j)] <= m && m <= length[static_cast<size_t>(j) + 1])) ++j;
        double seg = length[static_cast<size_t>(j) + 1] - length[static_cast<size_t>(j)];
        // Keeps the division below finite where points coincide.
        if (!(seg > 0.001)) seg = 0.001;
        // Converts the distance back to a parameter: halfway through interval 23 at 10 steps per
        // segment gives u = 2.35.
        const double u = ((m - length[static_cast<size_t>(j)]) / seg + j) / a;
        Vec3 p;
        evalPos(curve, u, p);
        spaced.push_back(p);
    }

    // The old points must last until here because evalPos reads them above. Refilling through
    // append also replaces the radius and third channels with positions.
    curve.clear();
    for (const Vec3& p : spaced) curve.append(p);
}

void tube(Curve& curve, const Vec3& up, double start, double end, int segments, int sides) {
    if (segments <= 0 || sides < 1) return;
    const double qEnd = std::trunc(end);
    const double fEnd = end - qEnd;
    const double qStart = std::trunc(start);
    // The steps cover whole parameters only; the fraction of end is applied to the last segment.
    // From 1 to 5.25 in 4 segments the step is 1 and fEnd is 0.25.
    const double step = (qEnd - qStart) / segments;
    double u0 = start, u1 = start + step, u2 = start + 2.0 * step;
    const double dA = -2.0 * kPi / sides;

    for (int s = 0; s < segments; ++s) {
        // Two channels make evaluate fill the radius, of which only x is used, and skip the third.
        curve.channelCount = 2;
        Vec3 P0, P1, P2, R0, R1, unused;
        evaluate(curve, u0, P0, R0, unused);
        evaluate(curve, u1, P1, R1, unused);
        evalPos(curve, u2, P2);
        const double r0 = R0.x, r1 = R1.x;
        u0 += step;
        u1 += step;
        u2 += step;

        // Shortens the last segment along its straight chord, not along the curve.
        if (s == segments - 1) P1 = P0.add(P1.sub(P0).scale(fEnd));

        Vec3 T0 = P1.sub(P0);
        T0.normalize();
        // up must not run parallel to the tangent: the cross product would be zero and the ring
        // would shrink to its centre.
        Vec3 S0 = T0.cross(up);
        S0.normalize();
        Vec3 A0 = T0.cross(S0);
        Vec3 C0 = A0.cross(T0);
        A0.normalize();
        C0.normalize();

        // The far ring takes the direction of the next segment, which computes the same one for
        // its near ring, so the pieces join without a gap.
        Vec3 T1 = P2.sub(P1);
        T1.normalize();
        Vec3 S1 = T1.cross(up);
        S1.normalize();
        Vec3 A1 = T1.cross(S1);
        Vec3 C1 = A1.cross(T1);
        A1.normalize();
        C1.normalize();

        draw::begin(draw::Primitive::TriangleStrip);
        double angle = 0.0;
        // Runs to sides inclusive to repeat the first pair and close the ring: 6 sides need 7
        // pairs.
        for (int k = 0; k <= sides; ++k) {
            const double sn = std::sin(angle), cs = std::cos(angle);
            angle += dA;
            const Vec3 N0 = A0.scale(sn).add(C0.scale(cs));
            const Vec3 V0 = P0.add(N0.scale(r0));
            const Vec3 N1 = A1.scale(sn).add(C1.scale(cs));
            const Vec3 V1 = P1.add(N1.scale(r1));
            draw::normal(static_cast<float>(N0.x), static_cast<float>(N0.y), static_cast<float>(N0.z));
            draw::vertex(static_cast<float>(V0.x), static_cast<float>(V0.y), static_cast<float>(V0.z));
            draw::normal(static_cast<float>(N1.x), static_cast<float>(N1.y), static_cast<float>(N1.z));
            draw::vertex(static_cast<float>(V1.x), static_cast<float>(V1.y), static_cast<float>(V1.z));
        }
        draw::end();
    }
}

void ribbon(const Vec3& eye, Curve& curve, int steps, double halfWidth, draw::Name texture) {
    draw::bindTexture(texture);
    // The ribbon twists along the curve, so its quads are not planar: drawn as triangles.
    draw::begin(draw::Primitive::Triangles);
    draw::QuadStripAsTriangles strip;
    Vec3 prev(0, 0, 0);
    const int N = curve.pointCount;
    for (int i = 0; i < steps; ++i) {
        curve.channelCount = 1;
        // Stays between 1 and N - 2, where all four neighbours exist without wrapping: N = 10 with
        // 14 steps runs from 1 to 7.5 by halves.
        const double u = (static_cast<double>(N - 3) / steps) * i + 1.0;
        Vec3 P, radius, third;
        evaluate(curve, u, P, radius, third);
        // Perpendicular to both the line of sight and the direction from the previous point, so
        // the ribbon turns its flat side to the eye.
        Vec3 side = eye.sub(P).cross(P.sub(prev));
        side.normalize();
        const float v = static_cast<float>(static_cast<double>(i) / steps);
        const Vec3 left = P.add(side.scale(halfWidth));
        const Vec3 right = P.sub(side.scale(halfWidth));
        draw::QuadCorner leftCorner, rightCorner;
        leftCorner.x = static_cast<float>(left.x);
        leftCorner.y = static_cast<float>(left.y);
        leftCorner.z = static_cast<float>(left.z);
        leftCorner.t = v;
        rightCorner.x = static_cast<float>(right.x);
        rightCorner.y = static_cast<float>(right.y);
        rightCorner.z = static_cast<float>(right.z);
        rightCorner.s = 1.0f;
        rightCorner.t = v;
        strip.add(leftCorner, rightCorner);
        prev = P;
    }
    draw::end();
}

void beam(uint8_t openList, const Vec3& eye, const Vec3& start, const Vec3& end, double width) {
    // With any other openList value the caller must already have begun Quads and must end them.
    if (openList == 1) draw::begin(draw::Primitive::Quads);
    Vec3 nrm = eye.sub(start).cross(eye.sub(end));
    nrm.normalize();
    // The offset is twice width to each side, so the base measures four times width: 0.5 gives 2.
    const Vec3 e2 = nrm.scale(width).scale(2.0);
    const Vec3 b0 = start.add(e2);
    const Vec3 b1 = start.sub(e2);
    draw::texCoord(0.0f, 0.0f);
    draw::vertex(static_cast<float>(b0.x), static_cast<float>(b0.y), static_cast<float>(b0.z));
    draw::texCoord(1.0f, 0.0f);
    draw::vertex(static_cast<float>(b1.x), static_cast<float>(b1.y), static_cast<float>(b1.z));
    // Both far corners are end itself, so the quad tapers to a point there.
    draw::texCoord(1.0f, 1.0f);
    draw::vertex(static_cast<float>(end.x), static_cast<float>(end.y), static_cast<float>(end.z));
    draw::texCoord(0.0f, 1.0f);
    draw::vertex(static_cast<float>(end.x), static_cast<float>(end.y), static_cast<float>(end.z));
    if (openList == 1) draw::end();
}
