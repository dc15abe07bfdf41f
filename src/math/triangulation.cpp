#include "math/triangulation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr double kEpsilon = 1.0e-8;
constexpr int kInitialEdgeRoom = 200;
constexpr int kEdgeRoomStep = 100;

struct Edge {
    int p1, p2;
};

// One completeness flag per triangle position, kept as bits so that the scan can step over
// a run of complete triangles a word at a time. Set bit = not complete.
class OpenFlags {
public:
    void resize(size_t positions) { words_.assign((positions + 63) / 64, 0); }
    bool open(int j) const { return (words_[word(j)] >> bit(j)) & 1u; }
    void set(int j, bool isOpen) {
        if (isOpen) words_[word(j)] |= uint64_t{1} << bit(j);
        else words_[word(j)] &= ~(uint64_t{1} << bit(j));
    }
    // The first open position from j on, or end when there is none below it.
    int nextOpen(int j, int end) const {
        if (j >= end) return end;
        size_t w = word(j);
        uint64_t bits = words_[w] & (~uint64_t{0} << bit(j));
        while (bits == 0) {
            if (++w >= words_.size() || static_cast<long long>(w) * 64 >= end) return end;
            bits = words_[w];
        }
        const int found = static_cast<int>(w * 64) + std::countr_zero(bits);
        return found < end ? found : end;
    }

private:
    static size_t word(int j) { return static_cast<size_t>(j) >> 6; }
    static unsigned bit(int j) { return static_cast<unsigned>(j) & 63u; }
    std::vector<uint64_t> words_;
};

// Drops every triangle that uses a corner of the super-triangle (index nv and above) and
// returns the new count.
int removeSuperTriangle(int nv, MeshTriangle* triangles, int count) {
    for (int j = 0; j < count; ++j) {
        const MeshTriangle& t = triangles[j];
        if (t.p1 >= nv || t.p2 >= nv || t.p3 >= nv) {
            triangles[j] = triangles[count - 1];
            --count;
            --j;
        }
    }
    return count;
}

}  // namespace

int circumcircle(double xp, double yp, double x1, double y1, double x2, double y2, double x3, double y3, double& xc,
                 double& yc, double& r) {
    // Three points on one horizontal line have no circle through them.
    if (std::fabs(y1 - y2) < kEpsilon && std::fabs(y2 - y3) < kEpsilon) return 0;

    if (std::fabs(y2 - y1) < kEpsilon) {
        const double m2 = -(x3 - x2) / (y3 - y2);
        const double mx2 = (x2 + x3) / 2.0;
        const double my2 = (y2 + y3) / 2.0;
        xc = (x2 + x1) / 2.0;
        yc = m2 * (xc - mx2) + my2;
    } else if (std::fabs(y3 - y2) < kEpsilon) {
        const double m1 = -(x2 - x1) / (y2 - y1);
        const double mx1 = (x1 + x2) / 2.0;
        const double my1 = (y1 + y2) / 2.0;
        xc = (x3 + x2) / 2.0;
        yc = m1 * (xc - mx1) + my1;
    } else {
        const double m1 = -(x2 - x1) / (y2 - y1);
        const double m2 = -(x3 - x2) / (y3 - y2);
        const double mx1 = (x1 + x2) / 2.0;
        const double mx2 = (x2 + x3) / 2.0;
        const double my1 = (y1 + y2) / 2.0;
        const double my2 = (y2 + y3) / 2.0;
        xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
        yc = m1 * (xc - mx1) + my1;
    }

    const double dx = x2 - xc, dy = y2 - yc;
    const double rsqr = dx * dx + dy * dy;
    r = std::sqrt(rsqr);
    const double px = xp - xc, py = yp - yc;
    return px * px + py * py <= rsqr ? 1 : 0;
}

int triangulate(int nv, MeshPoint* points, MeshTriangle* triangles, int& triangleCount, int triangleRoom) {
    triangleCount = 0;
    if (nv < 1) return kTriangulateOk;
    const long long flagRoom = 4LL * nv;
    // The list may never grow past the flags nor past the caller's array.
    const long long room = triangleRoom > 0 ? triangleRoom : 2LL * nv + 1;
    const long long limit = room < flagRoom ? room : flagRoom;

    OpenFlags open;
    std::vector<Edge> edges;
    try {
        open.resize(static_cast<size_t>(flagRoom));
    } catch (const std::bad_alloc&) {
        return kTriangulateFlagsAllocFailed;
    }
    try {
        edges.resize(kInitialEdgeRoom);
    } catch (const std::bad_alloc&) {
        return kTriangulateEdgesAllocFailed;
    }

    double xmin = points[0].x, ymin = points[0].y;
    double xmax = xmin, ymax = ymin;
    for (int i = 1; i < nv; ++i) {
        if (points[i].x < xmin) xmin = points[i].x;
        if (points[i].x > xmax) xmax = points[i].x;
        if (points[i].y < ymin) ymin = points[i].y;
        if (points[i].y > ymax) ymax = points[i].y;
    }
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double dmax = dx > dy ? dx : dy;
    const double xmid = (xmax + xmin) / 2.0;
    const double ymid = (ymax + ymin) / 2.0;

    points[nv] = {xmid - 20.0 * dmax, ymid - dmax, 0.0};
    points[nv + 1] = {xmid, ymid + 20.0 * dmax, 0.0};
    points[nv + 2] = {xmid + 20.0 * dmax, ymid - dmax, 0.0};
    triangles[0] = {nv, nv + 1, nv + 2};
    open.set(0, true);
    int count = 1;

    // The circle of the last call: a triangle whose points share one y keeps it.
    double xc = 0.0, yc = 0.0, r = 0.0;

    for (int i = 0; i < nv; ++i) {
        const double xp = points[i].x, yp = points[i].y;
        int nedge = 0;

        // Every triangle whose circle holds the point is removed and leaves its three edges.
        // The scan visits the positions in ascending order, skipping complete triangles, and
        // looks at a position again after the last triangle has moved into it.
        for (int j = open.nextOpen(0, count); j < count; j = open.nextOpen(j + 1, count)) {
            const MeshTriangle t = triangles[j];
            const int inside = circumcircle(xp, yp, points[t.p1].x, points[t.p1].y, points[t.p2].x, points[t.p2].y,
                                            points[t.p3].x, points[t.p3].y, xc, yc, r);
            // Points come in x order: no later point can enter a circle left of this one.
            if (xc + r < xp) open.set(j, false);
            if (inside) {
                if (nedge + 3 >= static_cast<int>(edges.size())) {
                    try {
                        edges.resize(edges.size() + kEdgeRoomStep);
                    } catch (const std::bad_alloc&) {
                        triangleCount = removeSuperTriangle(nv, triangles, count);
                        return kTriangulateEdgesGrowFailed;
                    }
                }
                edges[static_cast<size_t>(nedge)] = {t.p1, t.p2};
                edges[static_cast<size_t>(nedge) + 1] = {t.p2, t.p3};
                edges[static_cast<size_t>(nedge) + 2] = {t.p3, t.p1};
                nedge += 3;
                triangles[j] = triangles[count - 1];
                open.set(j, open.open(count - 1));
                --count;
                --j;
            }
        }

        // An edge shared by two removed triangles lies inside the hole: cancel both copies.
        for (int j = 0; j < nedge - 1; ++j) {
            Edge& a = edges[static_cast<size_t>(j)];
            for (int k = j + 1; k < nedge; ++k) {
                Edge& b = edges[static_cast<size_t>(k)];
                if (a.p1 == b.p2 && a.p2 == b.p1) {
                    a = {-1, -1};
                    b = {-1, -1};
                }
                if (a.p1 == b.p1 && a.p2 == b.p2) {
                    a = {-1, -1};
                    b = {-1, -1};
                }
            }
        }

        // The hole's outline, joined to the new point.
        for (int j = 0; j < nedge; ++j) {
            const Edge e = edges[static_cast<size_t>(j)];
            if (e.p1 < 0 || e.p2 < 0) continue;
            if (count >= limit) {
                triangleCount = removeSuperTriangle(nv, triangles, count);
                return kTriangulateTooManyTriangles;
            }
            triangles[count] = {e.p1, e.p2, i};
            open.set(count, true);
            ++count;
        }
    }

    // The super-triangle's corners belong to no triangle of the result.
    triangleCount = removeSuperTriangle(nv, triangles, count);
    return kTriangulateOk;
}
