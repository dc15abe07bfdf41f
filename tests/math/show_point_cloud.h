#pragma once
// The ground's point cloud as the demo object builds it: seed 51000, 200 draws discarded,
// five draws per point (x from the fifth, y from the fourth) and the exchange sort by x.

#include <utility>
#include <vector>

#include "math/random.h"
#include "math/triangulation.h"

inline constexpr int kShowCloudPoints = 2500;
inline constexpr int kShowTriangulatedPoints = 2470;
inline constexpr int kShowTriangleRoom = 7500;

inline std::vector<MeshPoint> showPointCloud() {
    reseedRandom(51000);
    for (int k = 0; k < 200; ++k) random01();
    std::vector<MeshPoint> points(kShowCloudPoints);
    for (MeshPoint& p : points) {
        double r[5];
        for (double& v : r) v = random01();
        p = {4.0 * r[4] - 2.0, 4.0 * r[3] - 2.0, 0.0};
    }
    for (int i = 0; i < kShowCloudPoints; ++i) {
        for (int j = i + 1; j < kShowCloudPoints; ++j) {
            if (points[i].x > points[j].x) std::swap(points[i], points[j]);
        }
    }
    return points;
}
