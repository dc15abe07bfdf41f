#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "math/show_point_cloud.h"
#include "math/triangulation.h"

namespace {

using Triple = std::array<int, 3>;

Triple sorted(const MeshTriangle& t) {
    Triple k{t.p1, t.p2, t.p3};
    std::sort(k.begin(), k.end());
    return k;
}

TEST(Circumcircle, BranchesAndTheInsideTest) {
    struct Case {
        double x1, y1, x2, y2, x3, y3;  // the triangle
        double xc, yc, r;               // its circle
    };
    const Case cases[] = {
        {0, 0, 2, 0, 0, 2, 1, 1, std::sqrt(2.0)},         // first two share y
        {0, 0, 1, 2, 3, 2, 2, 0.25, std::sqrt(4.0625)},   // last two share y
        {1, 0, 0, 1, -1, 0.5, -1.0 / 12, -1.0 / 12, std::sqrt(170.0) / 12},  // the general rule
    };
    for (const Case& k : cases) {
        double xc = 0, yc = 0, r = 0;
        circumcircle(0, 0, k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, xc, yc, r);
        // The circle passes through all three points.
        for (const auto& [x, y] : {std::pair{k.x1, k.y1}, std::pair{k.x2, k.y2}, std::pair{k.x3, k.y3}})
            EXPECT_NEAR(std::hypot(x - xc, y - yc), r, 1e-12);
        EXPECT_NEAR(xc, k.xc, 1e-12);
        EXPECT_NEAR(yc, k.yc, 1e-12);
        EXPECT_NEAR(r, k.r, 1e-12);
    }

    double xc = 0, yc = 0, r = 0;
    EXPECT_EQ(circumcircle(1, 1, 0, 0, 2, 0, 0, 2, xc, yc, r), 1);  // the centre
    EXPECT_EQ(circumcircle(2, 2, 0, 0, 2, 0, 0, 2, xc, yc, r), 1);  // on the circle counts as inside
    EXPECT_EQ(circumcircle(2.01, 2, 0, 0, 2, 0, 0, 2, xc, yc, r), 0);
}

TEST(Circumcircle, ThreePointsOnOneRowHaveNoCircle) {
    double xc = 7, yc = 8, r = 9;
    EXPECT_EQ(circumcircle(1, 0, 0, 0, 2, 5e-9, 4, 0, xc, yc, r), 0);
    EXPECT_EQ(xc, 7.0);
    EXPECT_EQ(yc, 8.0);
    EXPECT_EQ(r, 9.0);
}

TEST(Triangulate, FourPointsInTheOrderOfCreationAndRemoval) {
    // Traced by hand: the super-triangle (4, 5, 6) splits at point 0; point 1 opens the two
    // triangles above it, point 2 the two below, point 3 three; the removal of the corner
    // triangles moves the last entries forward, leaving (2, 0, 3) then (0, 1, 3).
    std::vector<MeshPoint> points = {{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {}, {}, {}};
    std::vector<MeshTriangle> triangles(9);
    int count = -1;
    ASSERT_EQ(triangulate(4, points.data(), triangles.data(), count, 9), kTriangulateOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ((Triple{triangles[0].p1, triangles[0].p2, triangles[0].p3}), (Triple{2, 0, 3}));
    EXPECT_EQ((Triple{triangles[1].p1, triangles[1].p2, triangles[1].p3}), (Triple{0, 1, 3}));
    // The super-triangle corners: centre (1.5, 0.5), dmax 3.
    EXPECT_EQ(points[4].x, -58.5);
    EXPECT_EQ(points[4].y, -2.5);
    EXPECT_EQ(points[5].x, 1.5);
    EXPECT_EQ(points[5].y, 60.5);
    EXPECT_EQ(points[6].x, 61.5);
    EXPECT_EQ(points[6].y, -2.5);
}

TEST(Triangulate, ThreePointsMakeOneTriangle) {
    std::vector<MeshPoint> points = {{0, 0, 0}, {1, 1, 0}, {2, 0.5, 0}, {}, {}, {}};
    std::vector<MeshTriangle> triangles(7);
    int count = -1;
    EXPECT_EQ(triangulate(3, points.data(), triangles.data(), count), kTriangulateOk);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(sorted(triangles[0]), (Triple{0, 1, 2}));
}

TEST(Triangulate, NoPointsNoTriangles) {
    std::vector<MeshPoint> points(3);
    std::vector<MeshTriangle> triangles(1);
    int count = -1;
    EXPECT_EQ(triangulate(0, points.data(), triangles.data(), count), kTriangulateOk);
    EXPECT_EQ(count, 0);
}

TEST(Triangulate, StopsAtTheCallersRoomWithTheTrianglesSoFar) {
    std::vector<MeshPoint> points = {{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {}, {}, {}};
    std::vector<MeshTriangle> triangles(5);
    int count = -1;
    EXPECT_EQ(triangulate(4, points.data(), triangles.data(), count, 5), kTriangulateTooManyTriangles);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 5);
    for (int j = 0; j < count; ++j) EXPECT_LT(std::max({triangles[j].p1, triangles[j].p2, triangles[j].p3}), 4);
}

// Circle through a, b, c in long double; false when they are collinear.
bool circleOf(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, long double& cx, long double& cy,
              long double& r2) {
    const long double bx = b.x - a.x, by = b.y - a.y, qx = c.x - a.x, qy = c.y - a.y;
    const long double d = 2 * (bx * qy - by * qx);
    if (d == 0) return false;
    const long double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    const long double ux = (qy * b2 - by * q2) / d, uy = (bx * q2 - qx * b2) / d;
    cx = a.x + ux;
    cy = a.y + uy;
    r2 = ux * ux + uy * uy;
    return true;
}

// How many of the points lie strictly inside (beyond a relative tolerance) and on the circle.
void countAgainstCircle(const std::vector<MeshPoint>& points, int n, const MeshTriangle& t, int& inside, int& on) {
    long double cx, cy, r2;
    inside = on = 0;
    if (!circleOf(points[t.p1], points[t.p2], points[t.p3], cx, cy, r2)) return;
    for (int k = 0; k < n; ++k) {
        const long double dx = points[k].x - cx, dy = points[k].y - cy;
        const long double d2 = dx * dx + dy * dy;
        if (d2 < r2 * (1 - 1e-9L)) ++inside;
        else if (d2 <= r2 * (1 + 1e-9L)) ++on;
    }
}

class ShowCloud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        points_ = showPointCloud();
        triangles_.assign(kShowTriangleRoom, MeshTriangle{});
        status_ = triangulate(kShowTriangulatedPoints, points_.data(), triangles_.data(), count_, kShowTriangleRoom);
    }
    static std::vector<MeshPoint> points_;
    static std::vector<MeshTriangle> triangles_;
    static int count_;
    static int status_;
};

std::vector<MeshPoint> ShowCloud::points_;
std::vector<MeshTriangle> ShowCloud::triangles_;
int ShowCloud::count_ = 0;
int ShowCloud::status_ = -1;

TEST_F(ShowCloud, TriangulatesWithinItsBoundsWithoutDegenerateOrRepeatedTriangles) {
    constexpr int nv = kShowTriangulatedPoints;
    ASSERT_EQ(status_, kTriangulateOk);
    EXPECT_GT(count_, 2 * nv - 100);
    EXPECT_LE(count_, 2 * nv + 1);
    std::set<Triple> seen;
    for (int j = 0; j < count_; ++j) {
        const MeshTriangle& t = triangles_[j];
        for (int p : {t.p1, t.p2, t.p3}) {
            ASSERT_GE(p, 0);
            ASSERT_LT(p, nv);
        }
        const MeshPoint &a = points_[t.p1], &b = points_[t.p2], &c = points_[t.p3];
        const long double area = (static_cast<long double>(b.x) - a.x) * (c.y - a.y) -
                                 (static_cast<long double>(b.y) - a.y) * (c.x - a.x);
        EXPECT_NE(area, 0.0L) << "degenerate triangle " << j;
        EXPECT_TRUE(seen.insert(sorted(t)).second) << "repeated triangle " << j;
    }
    // The untriangulated tail of the cloud stays as generated; the super-triangle sits before it.
    EXPECT_LT(points_[nv].x, -2.0);
    EXPECT_GT(points_[nv + 1].y, 2.0);
}

TEST_F(ShowCloud, ListOrderStaysAsRecorded) {
    // The ground is drawn as a growing prefix of this list, so its order is on screen. Recorded
    // from the straightforward form of the scan (a byte flag per triangle, every position
    // visited); the faster scan must give the same list.
    ASSERT_EQ(count_, 4910);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the corner indices in list order
    for (int j = 0; j < count_; ++j) {
        for (int v : {triangles_[j].p1, triangles_[j].p2, triangles_[j].p3}) {
            hash ^= static_cast<uint32_t>(v);
            hash *= 1099511628211ull;
        }
    }
    EXPECT_EQ(hash, 0x170a680975878e76ull);
    EXPECT_EQ((Triple{triangles_[0].p1, triangles_[0].p2, triangles_[0].p3}), (Triple{4, 2, 7}));
}

TEST_F(ShowCloud, EveryCircumcircleIsEmpty) {
    for (int j = 0; j < count_; ++j) {
        int inside = 0, on = 0;
        countAgainstCircle(points_, kShowTriangulatedPoints, triangles_[j], inside, on);
        EXPECT_EQ(inside, 0) << "triangle " << j;
    }
}

// Delaunay triangles of the points by qhull, each as sorted point indices.
std::set<Triple> qhullDelaunay(const std::vector<MeshPoint>& points, int n) {
    std::vector<coordT> coords;
    for (int k = 0; k < n; ++k) {
        coords.push_back(points[k].x);
        coords.push_back(points[k].y);
    }
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, stderr);
    char options[] = "qhull d Qt Qbb Qc Qz";
    std::set<Triple> out;
    if (qh_new_qhull(qh, 2, n, coords.data(), False, options, nullptr, stderr) == 0) {
        facetT* facet;
        FORALLfacets {
            if (facet->upperdelaunay) continue;
            Triple k{};
            int m = 0;
            vertexT *vertex, **vertexp;
            FOREACHvertex_(facet->vertices) {
                if (m < 3) k[m] = qh_pointid(qh, vertex->point);
                ++m;
            }
            if (m != 3 || k[0] < 0 || k[1] < 0 || k[2] < 0 || k[0] >= n || k[1] >= n || k[2] >= n) continue;
            std::sort(k.begin(), k.end());
            out.insert(k);
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    return out;
}

TEST_F(ShowCloud, AgreesWithQhullUpToTiesAndTheHull) {
    constexpr int nv = kShowTriangulatedPoints;
    const std::set<Triple> reference = qhullDelaunay(points_, nv);
    ASSERT_GT(reference.size(), 2u * nv - 100);

    std::set<Triple> ours;
    for (int j = 0; j < count_; ++j) ours.insert(sorted(triangles_[j]));

    auto asTriangle = [](const Triple& k) { return MeshTriangle{k[0], k[1], k[2]}; };
    int ties = 0, hull = 0;
    // Ours and not qhull's: only where four or more points share a circle.
    for (const Triple& k : ours) {
        if (reference.count(k)) continue;
        int inside = 0, on = 0;
        countAgainstCircle(points_, nv, asTriangle(k), inside, on);
        EXPECT_GE(on, 4) << k[0] << " " << k[1] << " " << k[2];
        ++ties;
    }
    // Qhull's and not ours: a tie as above, or a sliver along the hull whose circle reaches a
    // corner of the finite super-triangle, which the incremental method cannot produce.
    for (const Triple& k : reference) {
        if (ours.count(k)) continue;
        int inside = 0, on = 0;
        countAgainstCircle(points_, nv, asTriangle(k), inside, on);
        if (on >= 4) {
            ++ties;
            continue;
        }
        long double cx, cy, r2;
        ASSERT_TRUE(circleOf(points_[k[0]], points_[k[1]], points_[k[2]], cx, cy, r2));
        bool reachesCorner = false;
        for (int s = nv; s < nv + 3; ++s) {
            const long double dx = points_[s].x - cx, dy = points_[s].y - cy;
            reachesCorner = reachesCorner || dx * dx + dy * dy <= r2;
        }
        EXPECT_TRUE(reachesCorner) << k[0] << " " << k[1] << " " << k[2];
        ++hull;
    }
    RecordProperty("ties", ties);
    RecordProperty("hull", hull);
    EXPECT_LT(hull, 60);
}

}  // namespace
