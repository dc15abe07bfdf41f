#pragma once
// Delaunay triangulation of a point cloud sorted by x, Bowyer-Watson with an enclosing
// super-triangle. The order in which triangles are made and removed is part of the result:
// the ground surface is drawn as a growing prefix of the list.

struct MeshPoint {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct MeshTriangle {
    int p1 = 0, p2 = 0, p3 = 0;
};

enum TriangulateStatus {
    kTriangulateOk = 0,
    kTriangulateFlagsAllocFailed = 1,
    kTriangulateEdgesAllocFailed = 2,
    kTriangulateEdgesGrowFailed = 3,
    kTriangulateTooManyTriangles = 4,
};

// 1 if (xp, yp) lies inside or on the circle through the three points, else 0; writes the
// centre and radius (left unchanged when all three y are equal within 1e-8).
int circumcircle(double xp, double yp, double x1, double y1, double x2, double y2, double x3, double y3,
                 double& xc, double& yc, double& r);

// points: nv points sorted by ascending x, with room for three more (the super-triangle).
// triangles: room for triangleRoom triangles (0 stands for 2·nv + 1, which a Delaunay
// triangulation never exceeds); the list never grows past that room nor past 4·nv (status
// kTriangulateTooManyTriangles). On an early return the triangles made so far are kept,
// without those that use a super-triangle corner.
int triangulate(int nv, MeshPoint* points, MeshTriangle* triangles, int& triangleCount, int triangleRoom = 0);
