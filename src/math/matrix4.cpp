/*
 * Builds, scales and applies matrices of sixteen doubles. The member transform() hands its work to
 * the free function, which multiplies rows by the vector and leaves out the fourth column, so a
 * translation stored there has no effect.
 */
#include "math/matrix4.h"

#include <cmath>

Matrix4& Matrix4::setIdentity() {
    for (double& e : m) e = 0.0;
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return *this;
}

Matrix4& Matrix4::setRotationXYZ(double a, double b, double c) {
    const double sa = std::sin(a), ca = std::cos(a);
    const double sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    // With a = b = 0 and c = 90 degrees, m[1] = -1 and m[4] = 1, so (1, 0, 0) turns into (0, 1,
    // 0).
    m[0] = cb * cc;
    m[1] = -cb * sc;
    m[2] = sb;
    m[4] = sa * sb * cc + ca * sc;
    m[5] = ca * cc - sa * sb * sc;
    m[6] = -sa * cb;
    m[8] = sa * sc - ca * sb * cc;
    m[9] = ca * sb * sc + sa * cc;
    m[10] = ca * cb;
    return *this;
}

Vec3 Matrix4::transform(const Vec3& v) const {
    Vec3 r;
    ::transform(*this, v, r);
    return r;
}

Matrix4& scaled(const Matrix4& source, const double& s, Matrix4& result) {
    // Copied first because s may refer to an element of result, which the loop overwrites.
    const double factor = s;
    for (int i = 0; i < 16; ++i) result.m[i] = source.m[i] * factor;
    return result;
}

Vec3* transform(const Matrix4& M, const Vec3& v, Vec3& r) {
    const double* m = M.m;
    // All three sums are finished before r is written, so r may be the same object as v.
    const double x = m[0] * v.x + m[1] * v.y + m[2] * v.z;
    const double y = m[4] * v.x + m[5] * v.y + m[6] * v.z;
    const double z = m[8] * v.x + m[9] * v.y + m[10] * v.z;
    r.tag = 1;
    r.x = x;
    r.y = y;
    r.z = z;
    return &r;
}
